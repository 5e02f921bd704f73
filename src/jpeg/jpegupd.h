// The JPEG module: the graphic (jpeg_image.h) on the libjpeg codec bridge (jpeg_codec.h).
#pragma once

#include "jpeg/jconsts.h"
#include "jpeg/jpeg_codec.h"
#include "jpeg/jpeg_image.h"
