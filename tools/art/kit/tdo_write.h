// Writes an ArtModel as a .3do object file.
#pragma once

#include <string>

#include "mesh.h"

struct File3do;

namespace art {

// The game's file data of a model, triangles turned clockwise.
File3do ToFile3do(const ArtModel& model);
// Every mesh must name a material of the model and every index must be below
// its mesh's vertex count; a model that breaks this is refused (false, one
// line on stderr) instead of producing a file the game would draw garbage from.
bool WriteModel(const ArtModel& model, const std::string& path);

}  // namespace art
