/*
 * Exercises the asset registry from request to release: a reference asks for a path, the registry
 * finds or creates one shared loader for it, and the loader's providers fill the handles that
 * references and callbacks read. Bundles open on worker threads, so asynchronous tests poll the
 * registry until the result is there. Loaders are counted; a bundle loader whose count falls to
 * zero stays for a grace time, which the tests cross by moving a manual clock. The registry is
 * static state, so the fixture resets it around each test.
 */
#include "assets/system/asset_system.h"

#include <gtest/gtest.h>

#include "assets/system/asset_loader.h"
#include "assets/system/asset_operation_handle.h"
#include "assets/system/asset_provider.h"
#include "assets/system/asset_reference.h"
#include "assets_fixture.h"
#include "engine/base/error.h"
#include "engine/content/asset.h"
#include "engine/content/builtin_resources.h"
#include "engine/content/bundle.h"

namespace assets_test {
namespace {

using Velk::Res::AssetBundleLoader;
using Velk::Res::AssetLoaderBase;
using Velk::Res::AssetOperationHandle;
using Velk::Res::AssetReference;
using Velk::Res::AssetSystem;
using Velk::Res::EAssetStates;
using Velk::Res::ELoaderStates;

class AssetSystemTest : public AssetsFixture {};

/// Counts the calls of a completion callback and keeps the last handle's view.
struct Calls : velk::Object {
  // The view is copied during the call because the handle can change later: releasing the asset
  // turns Success into Fail.
  void On(AssetOperationHandle* handle) {
    ++count;
    state = handle->States();
    hadObject = handle->AssetObject() != nullptr;
  }
  int count = 0;
  EAssetStates state = EAssetStates::None;
  bool hadObject = false;
};

TEST_F(AssetSystemTest, LoadersAreSharedByManifestPathAndExpireAfterTheirGraceTime) {
  UseBundleMode();
  int memoryChecks = 0;
  AssetSystem::SetMemoryCheck([&memoryChecks] { ++memoryChecks; });
  Packaged("ui/atlas/main.qz", {{"Main.txt", "atlas"}});
  // The two paths differ only in case, so both calls give the same loader, and each CreateLoader
  // adds one reference.
  AssetLoaderBase* first = AssetSystem::CreateLoader("UI/Atlas/Main.qz", false);
  AssetLoaderBase* second = AssetSystem::CreateLoader("ui/atlas/MAIN.qz", false);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->RefCount, 2);
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 1);

  first->Release();
  // This release takes the count from 1 to 0 and sets the unload time three seconds ahead.
  first->Release();
  EXPECT_FLOAT_EQ(first->UnloadTime, velk::Time::RealtimeSinceStartup() + 3.0f);
  first->Release();  // below zero keeps the first time
  EXPECT_FLOAT_EQ(first->UnloadTime, velk::Time::RealtimeSinceStartup() + 3.0f);
  first->Reference();
  first->Reference();
  EXPECT_EQ(first->RefCount, 1);
  EXPECT_EQ(first->UnloadTime, 0.0f);
  first->Release();

  // Two of the three seconds have passed, so the release pass leaves the loader in place.
  _clock.Advance(2.0);
  AssetSystem::Release();
  EXPECT_EQ(memoryChecks, 1);  // every release pass ends with the memory check
  EXPECT_EQ(AssetSystem::CreateLoader("ui/atlas/main.qz", false), first);  // within the grace time
  // CreateLoader took the count back to 1, so this release starts a new grace time. Counted from
  // the start of the test it ends at 5.0 s, and the clock then moves on to 5.5 s.
  first->Release();
  _clock.Advance(3.5);
  // A loader whose open is still running would be parked, not destroyed, so the open has to finish
  // before the pass.
  ASSERT_TRUE(PollUntil([&] { return first->IsDone(); }));
  AssetSystem::Release();
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 0);
  EXPECT_TRUE(first->IsDestroy);
  EXPECT_TRUE(AssetSystem::IsAllLoaderDone());
}

TEST_F(AssetSystemTest, DependenciesAreCountedWithTheirDependentAndOpenFirst) {
  UseBundleMode();
  Packaged("shared/materials.qz", {{"stone.txt", "grey"}});
  Packaged("world/castle.qz", {{"castle.txt", "walls"}}, {"shared/materials.qz"});
  auto reference = velk::MakeRef<AssetReference>("world/castle.qz", nullptr);
  reference->LoadAssetAsync("castle.txt");
  // TryGetLoader adds no reference, so the counts of 1 below come from the load alone: one for the
  // castle and one for its dependency.
  auto* castle = static_cast<AssetBundleLoader*>(AssetSystem::TryGetLoader("world/castle.qz"));
  AssetLoaderBase* materials = AssetSystem::TryGetLoader("shared/materials.qz");
  ASSERT_TRUE(castle && materials);
  EXPECT_EQ(castle->RefCount, 1);
  EXPECT_EQ(materials->RefCount, 1);

  EXPECT_FALSE(AssetSystem::IsAllLoaderDone());
  // The order shows only while the bundles open, so it is checked on each poll: the castle must
  // not reach LoadFile while the materials are unfinished.
  bool openedFirst = true;
  ASSERT_TRUE(PollUntil([&] {
    if (castle->States >= ELoaderStates::LoadFile && !materials->IsDone()) openedFirst = false;
    return reference->isLoadFinish();
  }));
  EXPECT_TRUE(openedFirst);
  EXPECT_EQ(materials->States, ELoaderStates::Success);
  EXPECT_TRUE(reference->OperationHandle()->IsAssetVaild());

  // Releasing the one reference lowers both counts, and the dependency gets an unload time of its
  // own.
  reference->Release();
  EXPECT_EQ(castle->RefCount, 0);
  EXPECT_EQ(materials->RefCount, 0);
  EXPECT_GT(materials->UnloadTime, 0.0f);
  auto again = velk::MakeRef<AssetReference>("world/castle.qz", nullptr);
  again->LoadAssetAsync("castle.txt");
  // A new load within the grace time takes the dependency back as well. If only the castle were
  // counted again, the materials could expire beneath it.
  EXPECT_EQ(materials->RefCount, 1);
  EXPECT_EQ(materials->UnloadTime, 0.0f);
  // The castle is in use through `again`, and destroying it in that state throws.
  EXPECT_THROW(castle->Destroy(false, false), velk::StateError);
}

TEST_F(AssetSystemTest, CallbacksReportSuccessMissingAssetsAndTheBundleItself) {
  UseBundleMode();
  Packaged("config/units.qz", {{"units.txt", "id,hp"}});
  // Declared before the references, so these callback targets outlive them.
  Calls found, missing, bundle, late;
  AssetReference::Completion onFound(&found, &Calls::On);
  auto a = velk::MakeRef<AssetReference>("config/units.qz", onFound);
  auto b = velk::MakeRef<AssetReference>("config/units.qz",
                                         AssetReference::Completion(&missing, &Calls::On));
  auto c = velk::MakeRef<AssetReference>("config/units.qz",
                                         AssetReference::Completion(&bundle, &Calls::On));
  a->LoadAssetAsync("units.txt");
  b->LoadAssetAsync("absent.txt");
  // No asset is named here, so the handle carries the opened bundle itself as its asset object.
  c->OnlyLoadAbAsync();
  ASSERT_TRUE(PollUntil([&] { return found.count && missing.count && bundle.count; }));
  EXPECT_EQ(found.state, EAssetStates::Success);
  EXPECT_TRUE(found.hadObject);
  EXPECT_EQ(missing.state, EAssetStates::Fail);
  EXPECT_FALSE(missing.hadObject);
  EXPECT_TRUE(velk::Cast<velk::Bundle>(c->OperationHandle()->AssetObject()));

  // A reference asking for an asset that is loaded already is called back during the call.
  auto d = velk::MakeRef<AssetReference>("config/units.qz",
                                         AssetReference::Completion(&late, &Calls::On));
  d->LoadAssetAsync("units.txt");
  EXPECT_EQ(late.count, 1);
  // References to the same asset of one bundle share one handle, so what happens to it through `a`
  // shows through `d` too.
  EXPECT_EQ(d->OperationHandle(), a->OperationHandle());
  auto* text = velk::Cast<velk::TextAsset>(a->OperationHandle()->AssetObject());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetText(), "id,hp");
  // A text asset gives nothing to instantiate, and the answer is null, not an error.
  EXPECT_EQ(a->OperationHandle()->InstantiateObject(), nullptr);

  // This drops the asset although the handle had succeeded: the state turns to Fail and the object
  // to null.
  a->ReleaseStableAsset();
  EXPECT_EQ(a->OperationHandle()->States(), EAssetStates::Fail);
  EXPECT_EQ(a->OperationHandle()->AssetObject(), nullptr);
}

TEST_F(AssetSystemTest, AReleasedReferenceIsNeverCalledBackAndParkedLoadersRevive) {
  UseBundleMode();
  Packaged("fx/smoke.qz", {{"smoke.txt", "puff"}});
  Calls released, revived;
  auto early = velk::MakeRef<AssetReference>("fx/smoke.qz",
                                             AssetReference::Completion(&released, &Calls::On));
  early->LoadAssetAsync("smoke.txt");
  AssetLoaderBase* loader = AssetSystem::TryGetLoader("fx/smoke.qz");
  AssetSystem::UpdatePoll();  // the bundle request is in flight
  early->Release();
  // A second release must do no harm: the reference is already inactive and its path is cleared.
  early->Release();
  EXPECT_FALSE(early->IsAcitive());
  EXPECT_TRUE(early->resourcePath().empty());

  // Four seconds exceed the grace time, but the open has not finished. The loader therefore leaves
  // the registry and is parked until that request is over.
  _clock.Advance(4.0);
  AssetSystem::Release();
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 0);
  EXPECT_EQ(AssetSystem::GetParkedLoaderCount(), 1);

  auto later = velk::MakeRef<AssetReference>("fx/smoke.qz",
                                             AssetReference::Completion(&revived, &Calls::On));
  later->LoadAssetAsync("smoke.txt");
  // The parked loader comes back as the same object, so no second loader is made for a file that
  // is still being opened.
  EXPECT_EQ(AssetSystem::TryGetLoader("fx/smoke.qz"), loader);
  EXPECT_EQ(AssetSystem::GetParkedLoaderCount(), 0);
  ASSERT_TRUE(PollUntil([&] { return revived.count == 1; }));
  EXPECT_EQ(revived.state, EAssetStates::Success);
  // The bundle did open in the end, yet the reference released before that hears nothing.
  EXPECT_EQ(released.count, 0);
}

TEST_F(AssetSystemTest, ASynchronousLoadDuringTheOpenLeavesNoProviderThatNeverCompletes) {
  UseBundleMode();
  Packaged("ui/icons.qz", {{"sword.txt", "blade"}});
  auto opener = velk::MakeRef<AssetReference>("ui/icons.qz", nullptr);
  opener->OnlyLoadAbAsync();
  AssetLoaderBase* loader = AssetSystem::TryGetLoader("ui/icons.qz");
  // Poll only up to the open: one more poll could see the worker's read already finished.
  if (loader->States != ELoaderStates::CheckFile) AssetSystem::UpdatePoll();
  ASSERT_EQ(loader->States, ELoaderStates::CheckFile);

  auto sync = velk::MakeRef<AssetReference>("ui/icons.qz", nullptr);
  AssetOperationHandle* handle = sync->LoadAssetSync("sword.txt", false, false);
  // The bundle is still being opened asynchronously, so the synchronous call returns at once with
  // a handle that has no object yet.
  EXPECT_EQ(handle->AssetObject(), nullptr);

  Calls calls;
  auto async =
      velk::MakeRef<AssetReference>("ui/icons.qz", AssetReference::Completion(&calls, &Calls::On));
  // This asks for the asset that the synchronous call left pending. If that request never
  // completed, this callback would never come and the wait below would run out.
  async->LoadAssetAsync("sword.txt");
  ASSERT_TRUE(PollUntil([&] { return calls.count == 1; }));
  EXPECT_EQ(calls.state, EAssetStates::Success);
  // The handle given out empty above has been filled by now, without a new request through `sync`.
  EXPECT_TRUE(handle->IsAssetVaild());
  EXPECT_TRUE(AssetSystem::IsAllLoaderDone());
}

TEST_F(AssetSystemTest, SynchronousLoadsOpenTheBundleAndUseTheNameWithoutExtension) {
  UseBundleMode();
  Packaged("trees/tree.asset", {{"tree.txt", "oak"}});
  Packaged("trees/grass.qz", {{"tree.asset", "named with extension"}});
  auto reference = velk::MakeRef<AssetReference>("trees/tree.asset", nullptr);
  AssetOperationHandle* handle = reference->LoadAssetSync();
  EXPECT_EQ(handle->States(), EAssetStates::Success);
  // Without a given name, the synchronous load takes the last part of the path and cuts its
  // extension: "trees/tree.asset" gives "tree".
  EXPECT_EQ(handle->Provider()->AssetName, "tree");

  auto other = velk::MakeRef<AssetReference>("trees/grass.qz", nullptr);
  // The asset name follows this resources path, not the bundle path "trees/grass.qz". The
  // asynchronous load keeps the extension, so it looks for "tree.asset".
  other->SetResourcesPath("trees/tree.asset");
  other->LoadAssetAsync();
  EXPECT_EQ(other->OperationHandle()->Provider()->AssetName, "tree.asset");

  // The existence check ignores case, as the loads do.
  EXPECT_TRUE(AssetSystem::CheckAssetExist("Trees/Tree.asset"));
  EXPECT_FALSE(AssetSystem::CheckAssetExist("Trees/Bush.asset"));
}

TEST_F(AssetSystemTest, UnlistedPathsAndDamagedFilesFailWithoutThrowing) {
  UseBundleMode();
  Velk::Res::Patch::PatchElement element = Packaged("broken.qz", {{"a.txt", "a"}});
  // Cutting three bytes off leaves a file that exists but is shorter than its manifest record
  // says.
  std::filesystem::resize_file(_root + "/packaged/" + element.addr, element.size - 3);
  Calls unlisted, damaged;
  auto a = velk::MakeRef<AssetReference>("nowhere.qz",
                                         AssetReference::Completion(&unlisted, &Calls::On));
  auto b =
      velk::MakeRef<AssetReference>("broken.qz", AssetReference::Completion(&damaged, &Calls::On));
  a->LoadAssetAsync("x");
  b->LoadAssetAsync("a.txt");
  ASSERT_TRUE(PollUntil([&] { return unlisted.count && damaged.count; }));
  EXPECT_EQ(unlisted.state, EAssetStates::Fail);
  EXPECT_EQ(damaged.state, EAssetStates::Fail);
  // Both loaders count as failed: the one whose path is in no manifest and the one with the
  // damaged file.
  EXPECT_EQ(AssetSystem::GetLoaderFailedCount(), 2);
}

TEST_F(AssetSystemTest, ForcedReleaseBeforeAnUpdateKeepsOnlyTheListedBundles) {
  UseBundleMode();
  Packaged("world/city_unknown.qz", {{"a.txt", "a"}});
  Packaged("world/plain.qz", {{"b.txt", "b"}});
  auto kept = velk::MakeRef<AssetReference>("world/city_unknown.qz", nullptr);
  auto gone = velk::MakeRef<AssetReference>("world/plain.qz", nullptr);
  kept->LoadAssetSync("a.txt", false, false);
  AssetOperationHandle* goneHandle = gone->LoadAssetSync("b.txt", false, false);
  // Both references are still held here, so being in use does not protect a loader from this
  // release; only the listed path does.
  AssetSystem::ForceReleaseForHotUpdate();
  EXPECT_EQ(AssetSystem::GetLoaderCount(), 1);
  EXPECT_TRUE(AssetSystem::bForceDestoryLoader());
  EXPECT_TRUE(kept->IsAcitive());
  EXPECT_FALSE(gone->IsAcitive());
  // The handle pointer outlives the loader's release and can still be asked; it answers as
  // invalid, with state None.
  EXPECT_FALSE(goneHandle->IsValid());
  EXPECT_EQ(goneHandle->States(), EAssetStates::None);
  gone->Release();  // harmless after the loader went
}

TEST_F(AssetSystemTest, ResourceModeLoadsBuiltInResourcesAndQualityVariants) {
  velk::BuiltinResources::RegisterText("test/ui/icons/sword", velk::AssetKind::Text, "plain");
  // The low-quality variant lies under the folder name with ".qz" added, so "icons/sword" becomes
  // "icons.qz/sword". The shield has no such entry, and its load falls back to the plain text.
  velk::BuiltinResources::RegisterText("test/ui/icons.qz/sword", velk::AssetKind::Text, "low");
  velk::BuiltinResources::RegisterText("test/ui/icons/shield", velk::AssetKind::Text, "plain");
  AssetSystem::Initialize("Assets/Works/Resources", Velk::Res::EAssetLoadMode::ResourceMode,
                          ResDefine::ResQuality::Low, new AssetsDecrypter());
  EXPECT_TRUE(AssetSystem::Initialized());
  // False although the name is registered: in this mode the check does not find built-in
  // resources.
  EXPECT_FALSE(AssetSystem::CheckAssetExist("test/ui/icons/sword"));

  // Gives "-" when the handle holds no text asset, so a failed load shows as a mismatch and not as
  // a null access.
  auto text = [](AssetOperationHandle* handle) {
    auto* asset = velk::Cast<velk::TextAsset>(handle->AssetObject());
    return asset ? asset->GetText() : std::string("-");
  };
  auto sword = velk::MakeRef<AssetReference>("test/ui/icons/sword", nullptr);
  auto shield = velk::MakeRef<AssetReference>("test/ui/icons/shield", nullptr);
  sword->LoadAssetAsync();
  EXPECT_EQ(sword->OperationHandle()->Progress(), 0.0f);
  ASSERT_TRUE(PollUntil([&] { return sword->isLoadFinish(); }));
  // Progress is counted in percent, so a finished load gives 100, not 1.
  EXPECT_EQ(sword->OperationHandle()->Progress(), 100.0f);
  EXPECT_EQ(text(sword->OperationHandle()), "low");
  EXPECT_EQ(text(shield->LoadAssetSync()), "plain");

  AssetLoaderBase* loader = AssetSystem::TryGetLoader("test/ui/icons/sword");
  sword->Release();
  AssetSystem::Release();  // resources loaders go at the first release below one
  EXPECT_TRUE(loader->IsDestroy);
}

}  // namespace
}  // namespace assets_test
