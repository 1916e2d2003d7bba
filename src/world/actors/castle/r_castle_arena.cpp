// The arenas drawn on a render castle: the collision arena of the placing mode and the placing
// arena of the castle being placed share one slot, and one arena colour shows whether the spot
// is valid.
#include "assets/system/asset_reference.h"
#include "common/effects/n_art_gfx_player.h"
#include "core/utility/hierarchy_helper.h"
#include "engine/base/log.h"
#include "engine/gfx/material.h"
#include "engine/gfx/renderer.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "script/lua_event_key.h"
#include "script/lua_event_manager.h"
#include "world/actors/base/actor_asset_loads.h"
#include "world/actors/castle/castle_manager.h"
#include "world/actors/castle/l_castle.h"
#include "world/actors/castle/r_castle.h"

namespace {

// Lifts the arena above the city's view offset along y, so x and z still match the city.
constexpr float kArenaLift = 0.1f;
constexpr int kPlaceArenaRenderQueue = 3501;

velk::Vector3 ArenaPosition() {
  return GameDefine::CITY_OFFSET_View + velk::Vector3{0.0f, kArenaLift, 0.0f};
}

}  // namespace

// Besides placing the node, this fills the shared slot `castleArena`. Both load callbacks give up
// when the slot is taken, so a castle holds one arena instance at a time.
void RCastle::PlaceArena(velk::SceneObject* arena, float scale) {
  velk::Transform* node = arena->GetTransform();
  node->SetLocalPosition(ArenaPosition());
  node->SetLocalScale({scale, scale, scale});
  castleArena = node;
}

// The flag is stored first because a load may end much later, and OnCollisionArenaLoaded reads it
// then to choose between making the arena and parking the asset.
void RCastle::ShowCastleCollisionArena(bool visible) {
  bShowCollisionArena = visible;
  LCastle* logic = lCastle.Get();
  velk::SphereCollider* collider = castleBc.Get();
  if (!visible) {
    if (collider) collider->SetEnabled(true);
    if (velk::Transform* arena = castleArena.Get()) {
      // Hiding scales the arena to zero and keeps the instance, so the next show only has to
      // restore the scale instead of loading again.
      arena->SetLocalScale(velk::Vector3::Zero());
      if (logic) {
        logic->collisionSize = 0.0f;
        logic->castleCirclePlaceArena = true;
      }
      NArtToolkit::NArtGFXPlayer::StopOf(arena->GetSceneObject());
    }
    return;
  }
  // The collider is off for as long as this arena is asked for; the hide branch above turns it on
  // again.
  if (collider) collider->SetEnabled(false);
  CastleManager* manager = CastleManager::TryInstance();
  if (!logic || !manager) return;
  const CastleManager::ArenaInfo info =
      manager->GetPlaceCastleArena(logic->GetCastleType(), GetID());
  // A size of 0 means that there is no arena to show for this castle, so nothing is loaded.
  if (info.size == 0) return;
  vaildArenaColor = velk::Color::White();
  // Only the circle model is stretched to the size. With size 3 a circle gets scale 3, while
  // another model stays at scale 1; `collisionSize` becomes 3 in both cases.
  const float scale = info.circle ? float(info.size) : 1.0f;
  if (velk::Transform* arena = castleArena.Get()) {
    arena->SetLocalScale({scale, scale, scale});
    logic->collisionSize = float(info.size);
    logic->castleCirclePlaceArena = info.circle;
    NArtToolkit::NArtGFXPlayer::PlayWorld(arena->GetSceneObject(), false);
    return;
  }
  // Circle arenas are held under one fixed key whatever path they load from, other shapes under
  // their own path.
  const std::string key = info.circle ? std::string(kArenaKey) : info.path;
  if (_loadedArena) {
    OnCollisionArenaLoaded(_loadedArena.Get(), key);
    return;
  }
  // A held key means that the load was already requested, so repeated shows do not start a second
  // one.
  if (HoldsAsset(key)) return;
  // The load can outlive this castle, so the closure holds it weakly and does nothing once it is
  // gone.
  velk::Weak<RCastle> self(this);
  Hold(key, actor_assets::AsyncLoad(info.path, actor_assets::LoadCallback::Closure(
                                                   this, [self, key](velk::Object* asset) {
                                                     if (RCastle* castle = self.Get())
                                                       castle->OnCollisionArenaLoaded(asset, key);
                                                   })));
}

void RCastle::OnCollisionArenaLoaded(velk::Object* asset, const std::string& key) {
  // A load that ends while the arena is hidden keeps its asset, so that a later show makes the
  // arena from it instead of waiting for a load that will not come again.
  if (!bShowCollisionArena) {
    _loadedArena = velk::Ref<velk::Object>(asset);
    return;
  }
  _loadedArena.Reset();
  LCastle* logic = lCastle.Get();
  CastleManager* manager = CastleManager::TryInstance();
  if (!logic || !manager || castleArena) return;
  // The size is asked for again instead of being carried over from the request, so it is the one
  // that applies when the load ends.
  const CastleManager::ArenaInfo info =
      manager->GetPlaceCastleArena(logic->GetCastleType(), GetID());
  velk::SceneObject* arena = actor_assets::Instantiate(asset, cityRoot.Get(), key);
  if (!arena) return;
  PlaceArena(arena, info.circle ? float(info.size) : 1.0f);
  logic->collisionSize = float(info.size);
  logic->castleCirclePlaceArena = info.circle;
  NArtToolkit::NArtGFXPlayer::PlayWorld(arena, true);
  // Needs PlaceArena to have run, since it finds the arena through `castleArena`. It applies the
  // valid colour that the show call stored.
  ShowCollisionState(true);
  Record(key, arena);
  // Sent only when an instance is made here; showing an existing arena again sends nothing.
  if (LuaEventManager* events = LuaEventManager::TryInstance())
    events->SendEventToLua(LuaEventKey::CastleArenaLoadFinish, int64_t(GetID()), int64_t(GetID()));
}

// Uses the same slot, flag pattern and parked asset as the collision arena, but sizes the arena
// from the placing value and also resizes the collider.
void RCastle::ShowCastlePlaceArena(bool visible) {
  bShowPlaceArena = visible;
  LCastle* logic = lCastle.Get();
  if (!visible) {
    if (velk::Transform* arena = castleArena.Get()) {
      arena->SetLocalScale(velk::Vector3::Zero());
      if (logic) logic->collisionSize = 0.0f;
    }
    return;
  }
  CastleManager* manager = CastleManager::TryInstance();
  if (!logic || !manager) return;
  const float s = float(manager->GetPlacingCastleArena(logic->GetCastleType()));
  vaildArenaColor = velk::ParseHtmlColor("#00ffff").value_or(velk::Color::Cyan());
  // Collider and arena grow together: for s = 3 the radius is 6, while the arena's scale and
  // `collisionSize` are both 12.
  if (velk::SphereCollider* collider = castleBc.Get()) collider->SetRadius(2.0f * s);
  if (velk::Transform* arena = castleArena.Get()) {
    arena->SetLocalScale({4.0f * s, 4.0f * s, 4.0f * s});
    logic->collisionSize = 4.0f * s;
    logic->RefreshPlaceCastle();
    return;
  }
  if (_loadedArena) {
    OnPlaceArenaLoaded(_loadedArena.Get());
    return;
  }
  // The placing model is held under the circle arena's key, not its own path, so a circle arena
  // that is already held also stops this load.
  if (HoldsAsset(kArenaKey)) return;
  velk::Weak<RCastle> self(this);
  Hold(kArenaKey,
       actor_assets::AsyncLoad(
           kPlaceArenaModel, actor_assets::LoadCallback::Closure(this, [self](velk::Object* asset) {
             if (RCastle* castle = self.Get()) castle->OnPlaceArenaLoaded(asset);
           })));
}

void RCastle::OnPlaceArenaLoaded(velk::Object* asset) {
  if (!bShowPlaceArena) {
    _loadedArena = velk::Ref<velk::Object>(asset);
    return;
  }
  _loadedArena.Reset();
  if (castleArena) return;
  LCastle* logic = lCastle.Get();
  CastleManager* manager = CastleManager::TryInstance();
  if (!logic || !manager) return;
  const float s = float(manager->GetPlacingCastleArena(logic->GetCastleType()));
  velk::SceneObject* arena = actor_assets::Instantiate(asset, cityRoot.Get(), kPlaceArenaModel);
  if (!arena) return;
  PlaceArena(arena, 4.0f * s);
  logic->collisionSize = 4.0f * s;
  // Set once per instance; later shows reuse the arena and keep this queue.
  if (auto* renderer = arena->GetComponentInChildren<velk::MeshRenderer>(true))
    if (velk::Material* material = renderer->GetMaterial())
      material->SetRenderQueue(kPlaceArenaRenderQueue);
  NArtToolkit::NArtGFXPlayer::PlayWorld(arena, true);
  logic->RefreshPlaceCastle();
  Record(kArenaKey, arena);
}

// Does nothing until an arena exists, so a state reported during the load is dropped and a new
// collision arena starts out as valid.
void RCastle::ShowCollisionState(bool valid) {
  velk::Transform* arena = castleArena.Get();
  if (!arena) return;
  auto* renderer = arena->GetSceneObject()->GetComponentInChildren<velk::MeshRenderer>(true);
  instancRenderer = renderer;
  const velk::Color colour = valid ? vaildArenaColor : velk::Color::Red();
  if (renderer) {
    // The renderer's present block is read first, so writing it back changes the colour and keeps
    // the other overrides.
    renderer->GetPropertyBlock(*arenaMPB);
    arenaMPB->SetColor(_colorPropertyId, colour);
    renderer->SetPropertyBlock(arenaMPB.Get());
  }
  // Runs outside the renderer check, so an arena that consists only of effects is coloured too.
  HierarchyHelper::ChangeGfxStartColor(arena, colour);
}
