// velk-level-export SCENE EVENTS BUNDLES_DIR PREFIX: exports the shooting level authored in SCENE,
// with the map events of EVENTS, into the bundle folders of BUNDLES_DIR that the level loads as
// PREFIX_map, PREFIX_events, PREFIX_nav and PREFIX_collider (see level_export.h). The scene's
// references to models resolve to the files of BUNDLES_DIR.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "level_export.h"

namespace {

bool ReadText(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: velk-level-export SCENE EVENTS BUNDLES_DIR PREFIX\n");
    return 2;
  }
  std::string scene;
  std::string events;
  for (const auto& [path, text] : {std::pair{argv[1], &scene}, std::pair{argv[2], &events}}) {
    if (!ReadText(path, *text)) {
      std::fprintf(stderr, "velk-level-export: error: %s cannot be read\n", path);
      return 1;
    }
  }
  try {
    level_export::ResolveAssetsFrom(argv[3]);
    const level_export::ExportedLevel level = level_export::ExportLevel(scene, events);
    const level_export::LevelFiles files = level_export::WriteLevel(level, argv[3], argv[4]);
    std::printf("velk-level-export: %s, %s, %s and %s\n", files.map.c_str(), files.events.c_str(),
                files.navMesh.c_str(), files.colliders.c_str());
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "velk-level-export: error: %s: %s\n", argv[1], failure.what());
    return 1;
  }
}
