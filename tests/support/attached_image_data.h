// Test support for the image-data tests: a host image, an owner and the image data made
// on the owner and attached to the host image, kept together (the data points at both).
// Host needs attach(Data&); Data is constructed from the owner's address and dataArgs.
#pragma once

#include <utility>

namespace zvtest {

template <class Host, class Owner, class Data>
struct AttachedImageData {
  Host host;
  Owner owner;
  Data data;

  template <class... DataArgs>
  AttachedImageData(Host h, Owner o, DataArgs&&... dataArgs)
      : host(std::move(h)), owner(std::move(o)), data(&owner, std::forward<DataArgs>(dataArgs)...) {
    host.attach(data);
  }
};

}  // namespace zvtest
