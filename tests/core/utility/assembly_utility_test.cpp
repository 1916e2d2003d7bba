/*
 * Tests type queries by base and by attribute against a small invented module, then against the
 * game's own. The fixture registers the module before each test and removes it afterwards, since
 * the registry is shared. Results are compared as lists of full names, so their order counts too.
 */
#include "core/utility/assembly_utility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/log.h"

namespace {

using Velk::Utility::Assembly;
using Velk::Utility::AssemblyType;
using Velk::Utility::AssemblyUtility;
using Velk::Utility::TypeList;

std::vector<std::string> Names(const TypeList& types) {
  std::vector<std::string> names;
  for (const AssemblyType* type : types)
    names.push_back(type->fullName);
  return names;
}

struct AssemblyUtilityTest : ::testing::Test {
  // Derived, Mods.Base and Marked inherit from Game.Base, and Heir inherits from Marked. Marked
  // carries SpecialMarker, itself derived from Marker, while Stray carries Marker without
  // inheriting from Game.Base.
  void SetUp() override {
    auto assembly = std::make_unique<Assembly>();
    assembly->name = "Tools";
    // The fixture keeps plain pointers to types, so later Add calls and the hand-over to the
    // registry must leave the types where they are.
    marker = &assembly->Add("Marker");
    special = &assembly->Add("SpecialMarker");
    special->bases.push_back(marker);
    base = &assembly->Add("Base", "Game.Base");
    AssemblyType& derived = assembly->Add("Derived", "Game.Derived");
    derived.bases.push_back(base);
    AssemblyType& namesake = assembly->Add("Base", "Mods.Base");
    // It does inherit from Game.Base, so only its equal short name can keep it out of the
    // assignable types.
    namesake.bases.push_back(base);
    AssemblyType& marked = assembly->Add("Marked", "Game.Marked");
    marked.bases.push_back(base);
    marked.attributes.push_back(special);
    AssemblyType& heir = assembly->Add("Heir", "Game.Heir");
    heir.bases.push_back(&marked);
    stray = &assembly->Add("Stray", "Game.Stray");
    stray->attributes.push_back(marker);
    AssemblyUtility::RegisterAssembly(std::move(assembly));
  }
  void TearDown() override { AssemblyUtility::UnregisterAssembly("Tools"); }

  AssemblyType* marker = nullptr;
  AssemblyType* special = nullptr;
  AssemblyType* base = nullptr;
  AssemblyType* stray = nullptr;
};

TEST_F(AssemblyUtilityTest, ListsAndFiltersTheTypesOfAModule) {
  ASSERT_NE(AssemblyUtility::GetAssembly("Tools"), nullptr);
  EXPECT_EQ(AssemblyUtility::GetAssembly("tools"), nullptr) << "names match exactly";
  const TypeList& all = AssemblyUtility::GetTypes("Tools");
  EXPECT_EQ(all.size(), 8u);
  // Equal addresses show that the second call returns the same list and does not build a new one.
  EXPECT_EQ(&AssemblyUtility::GetTypes("Tools"), &all) << "cached";

  // The base itself and its namesake in another namespace are left out.
  EXPECT_EQ(Names(AssemblyUtility::GetAssignableTypes("Tools", *base)),
            (std::vector<std::string>{"Game.Derived", "Game.Marked", "Game.Heir"}));
  // Annotations derived from the asked one and those of bases count.
  EXPECT_EQ(Names(AssemblyUtility::GetAttributeTypes("Tools", *marker)),
            (std::vector<std::string>{"Game.Marked", "Game.Heir", "Game.Stray"}));
  // The match goes one way: asking for the derived annotation drops Stray, which carries only the
  // plain Marker. Heir has none of its own and gets in through Marked.
  EXPECT_EQ(Names(AssemblyUtility::GetAttributeTypes("Tools", *special)),
            (std::vector<std::string>{"Game.Marked", "Game.Heir"}));

  // With the last argument false, Stray is skipped silently; with true, the same type ends the
  // call with an exception.
  EXPECT_EQ(Names(AssemblyUtility::GetAssignableAttributeTypes("Tools", *base, *marker, false)),
            (std::vector<std::string>{"Game.Marked", "Game.Heir"}));
  try {
    AssemblyUtility::GetAssignableAttributeTypes("Tools", *base, *marker, true);
    // Reached only if nothing was thrown.
    FAIL() << "a marked type that is no base type must end the call";
  } catch (const velk::StateError& error) {
    EXPECT_STREQ(error.what(), "class Game.Stray must inherit from Game.Base.");
  }
}

TEST_F(AssemblyUtilityTest, AnUnknownModuleWarnsEveryTimeAndTheGameModuleIsReflected) {
  velk::LogCapture log;
  EXPECT_TRUE(AssemblyUtility::GetTypes("Nowhere").empty());
  EXPECT_TRUE(AssemblyUtility::GetTypes("Nowhere").empty());
  // Two calls give two warnings, so a failed lookup is not remembered.
  EXPECT_EQ(log.Count(velk::LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains("Not found assembly : Nowhere", velk::LogLevel::Warning));

  const TypeList& game = AssemblyUtility::GetTypes(AssemblyUtility::kGameAssembly);
  auto find = [&](const std::string& name) {
    auto it = std::find_if(game.begin(), game.end(),
                           [&](const AssemblyType* type) { return type->name == name; });
    return it == game.end() ? nullptr : *it;
  };
  const AssemblyType* component = find("Component");
  ASSERT_NE(component, nullptr);
  const auto components = Names(AssemblyUtility::GetAssignableTypes("VelkGame", *component));
  // Only presence and absence are checked, so new component types in the game do not break the
  // test.
  EXPECT_NE(std::find(components.begin(), components.end(), "Transform"), components.end());
  EXPECT_EQ(std::find(components.begin(), components.end(), "Logger"), components.end());
}

}  // namespace
