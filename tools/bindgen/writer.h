// The generator's outputs for one header: the class tables and the script annotations.
#pragma once

#include <string>

#include "model.h"

namespace bindgen {

std::string WriteTables(const Module& module);
std::string WriteAnnotations(const Module& module);

}  // namespace bindgen
