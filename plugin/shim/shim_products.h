// What differs between the products' filter modules: the entry trace text, the
// user-interface program and its App Paths key, the wait dialog's texts and
// placement, and the about text. Everything else is shared code.
#pragma once

#include "plugin/params/product.h"

namespace zvshim {

struct ShimProduct {
  zv::Product product;
  const char* entryTrace;    // first trace line of a session
  const char* programFile;   // the user-interface program's file name
  const char* appPathsKey;   // registry key below HKEY_LOCAL_MACHINE holding its folder
  const char* waitTitle;     // wait dialog caption; null for none
  const char* waitText1;
  const char* waitText2;
  bool centreOnScreen;       // wait dialog centred on the screen instead of over the host
  const char* aboutText;
};

// The settings of a product with a filter module; null for the others.
const ShimProduct* shimProduct(zv::Product product);

}  // namespace zvshim
