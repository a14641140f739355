// Marks a function as part of an engine library's C interface. The base is built with
// hidden visibility; only functions marked here are visible from the engine libraries.
#pragma once

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))
