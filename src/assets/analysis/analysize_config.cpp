/*
 * Supplies fixed lists of names to ignore and keeps a registry of named, tagged entries. The lists
 * are built once during static initialisation from one base list, with the quality list cut down
 * from it. The registry is a plain sequence searched from the front by exact, case-sensitive name.
 * Append looks a name up before adding it, so filling the list through Append keeps names unique,
 * and the lookups and Remove rely on that by stopping at the first match.
 */
#include "assets/analysis/analysize_config.h"

#include <algorithm>

namespace {

// The function-local static is built on the first call, so the list is ready whenever the
// initialisers below ask for it.
const std::vector<std::string>& LodIgnores() {
  static const std::vector<std::string> names = {"water",
                                                 "terrain",
                                                 "hero",
                                                 "matcap",
                                                 "cubmap",
                                                 "generaltex",
                                                 "gfx",
                                                 "decal",
                                                 "road",
                                                 "sim",
                                                 "p5001_plant",
                                                 "p0009_plant_01",
                                                 "0001_plant",
                                                 "p0010_outside",
                                                 "p5002_plant",
                                                 "p0001_parterre",
                                                 "p3001_outside",
                                                 "p0000_baseadorn",
                                                 "p8001_outside",
                                                 "p2011_outside",
                                                 "p0004_outside",
                                                 "sf_tidaichengbao_lv",
                                                 "sf_tidaichengbao_lan",
                                                 "sf_tidaichengbao_hui",
                                                 "sf_tidaiyaosai_hui",
                                                 "sf_tidaiyaosai_lan",
                                                 "sf_tidaiyaosai_lv",
                                                 "sf_tidaibing_hui",
                                                 "plianmengchengbao_bai",
                                                 "ptubiaomoxing_guantou_hong",
                                                 "ptubiaomoxing_guantou_huang",
                                                 "ptubiaomoxing_guantou_lan",
                                                 "p9001_building"};
  return names;
}

// Works on its own copy, so the shared base list stays whole: 33 names go in and 29 come out. A
// name added to the base list reaches this one too unless the filter names it.
std::vector<std::string> QualityIgnores() {
  std::vector<std::string> names = LodIgnores();
  std::erase_if(names, [](const std::string& name) {
    return name == "matcap" || name == "cubmap" || name == "generaltex" || name == "road";
  });
  return names;
}

}  // namespace

// Each constant holds its own copy. Static initialisers in other source files may run before these
// are filled, so they must not read them.
const std::vector<std::string> AnalysizeDefine::IgnoreLODTex = LodIgnores();
const std::vector<std::string> AnalysizeDefine::IgnoreLODMesh = LodIgnores();
const std::vector<std::string> AnalysizeDefine::IgnoreQTTex = QualityIgnores();

// A new name is stored with IsMaker false; a repeated one raises the flag and replaces the tag.
// Append("a", "x") then Append("a", "y") leaves one entry: "a", true, "y".
void AnalysizeConfig::Append(const std::string& name, const std::string& tag) {
  if (ResMaker* maker = GetResMaker(name)) {
    maker->IsMaker = true;
    maker->Tag = tag;
    return;
  }
  ResMakerList.push_back(ResMaker{.Name = name, .IsMaker = false, .Tag = tag});
}

void AnalysizeConfig::Remove(const std::string& name) {
  auto found = std::find_if(ResMakerList.begin(), ResMakerList.end(),
                            [&](const ResMaker& maker) { return maker.Name == name; });
  // An unknown name leaves the list as it was; erasing end() would be undefined.
  if (found != ResMakerList.end()) ResMakerList.erase(found);
}

bool AnalysizeConfig::IsExist(const std::string& name) const {
  return std::any_of(ResMakerList.begin(), ResMakerList.end(),
                     [&](const ResMaker& maker) { return maker.Name == name; });
}

// Returns the stored entry itself, which is how Append edits in place. The pointer is null for an
// unknown name and dangles once that entry is removed.
ResMaker* AnalysizeConfig::GetResMaker(const std::string& name) {
  for (ResMaker& maker : ResMakerList) {
    if (maker.Name == name) return &maker;
  }
  return nullptr;
}

// Tags come in list order with repeats kept: entries tagged "x", "" and "x" give "x", "x".
std::vector<std::string> AnalysizeConfig::GetAllTags() const {
  std::vector<std::string> tags;
  for (const ResMaker& maker : ResMakerList) {
    if (!maker.Tag.empty()) tags.push_back(maker.Tag);
  }
  return tags;
}
