/*
 * Keeps an image's bytes in a shared buffer, with empty bytes meaning no picture.
 */
#include "Elements.h"

namespace report {

void Image::setPicture(ImageBytes bytes) {
    if (bytes.empty())
        picture_.reset();
    else
        picture_ = std::make_shared<const ImageBytes>(std::move(bytes));
}

}  // namespace report
