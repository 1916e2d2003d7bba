/*
 * Keeps one audio listener on an object that survives scene loads and copies the followed camera's
 * position, not its rotation, onto it each tick. Camera and root are held weakly, so when the
 * camera is destroyed the listener stays at its last place.
 */
#include "common/audio/audio_listener_manager.h"

#include "engine/audio/audio_listener.h"
#include "engine/gfx/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

void AudioListenerManager::Start() {
  ModuleManager<AudioListenerManager>::Start();
  velk::SceneObject* root = velk::SceneObject::Create("[AudioListenerManager]");
  root->GetTransform()->SetPosition({0.0f, 0.0f, 0.0f});
  root->AddComponent<velk::AudioListener>();
  root->KeepAcrossSceneLoads();
  _root = root;
  bInit = true;
}

void AudioListenerManager::Tick(float deltaTime) {
  ModuleManager<AudioListenerManager>::Tick(deltaTime);
  MoveToCamera();
}

void AudioListenerManager::Destroy() {
  if (velk::SceneObject* root = _root.Get()) root->Destroy();
  _root.Reset();
  _curCam.Reset();
  bInit = false;
}

velk::Camera* AudioListenerManager::GetFollowCamera() const { return _curCam.Get(); }

velk::SceneObject* AudioListenerManager::GetRoot() const { return _root.Get(); }

void AudioListenerManager::SetFollowCamera(velk::Camera* camera) {
  _curCam = camera;
  if (!camera) return;
  // Leaves the manager's listener as the active one. Nothing here enables the camera's own again
  // when another camera is followed.
  if (auto* own = camera->GetComponent<velk::AudioListener>()) own->SetEnabled(false);
  // Moves at once instead of waiting for the next tick.
  MoveToCamera();
}

void AudioListenerManager::MoveToCamera() {
  velk::Camera* camera = _curCam.Get();
  velk::SceneObject* root = _root.Get();
  if (!camera || !root || !camera->GetTransform()) return;
  root->GetTransform()->SetPosition(camera->GetTransform()->GetPosition());
}
