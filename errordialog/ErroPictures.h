#pragma once

#include <vector>

// The two pictures of the error dialog, drawn here and encoded as PNG so the dialog needs no
// file beside the library.
namespace erro {

// 479 x 208: white, with a soft blue panel on the left and a thin frame, since the dialog has no
// border of its own.
std::vector<unsigned char> backgroundPicture();
// 53 x 57: a navy disc with a white exclamation mark.
std::vector<unsigned char> iconPicture();

}  // namespace erro
