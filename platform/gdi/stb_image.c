/* The image decoder, built from our own copy so that a fault found in it is mended here. */
#define STB_IMAGE_IMPLEMENTATION
#include "third_party/stb/stb_image.h"
