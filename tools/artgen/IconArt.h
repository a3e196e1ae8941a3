// The program's icon (see IconArt.cpp).
#pragma once

#include "ArtGen.h"

namespace calidor::artgen {

// calidor.svg: a flame on two crossed logs.
Assets MakeIcon();

}  // namespace calidor::artgen
