/*
 * Packs separate textures into square render-texture pages and answers requests with a page
 * texture and a pixel rectangle. A name already placed is answered at once; otherwise the texture
 * is loaded, queued under its lower-cased name and copied in when the queue's Update reaches that
 * name. A page tracks its room as a list of free rectangles that may overlap, and a placement cuts
 * up those it meets. Placements are counted by reference, and the last removal hands the rectangle
 * back. The small records involved are recycled through pools in the manager.
 */
#include "ui/kit/dynamic_atlas.h"

#include <algorithm>
#include <cmath>

#include "assets/facade/res_manager.h"
#include "assets/system/asset_reference.h"
#include "core/text/u_string.h"
#include "engine/base/format.h"
#include "engine/base/log.h"
#include "engine/gfx/command_buffer.h"
#include "engine/gfx/content_bridge.h"
#include "engine/gfx/material.h"
#include "engine/gfx/texture.h"
#include "engine/math/vector4.h"
#include "engine/scene/scene_object.h"
#include "ui/kit/dynamic_image.h"
#include "ui/kit/fx_shaders.h"

namespace GFrame {
namespace {

constexpr const char* kCopyShader = "VelkUI/DynamicImageCopy";

/// Removes and returns the last element of a list; null for an empty one.
template <class T>
velk::Ref<T> Pop(std::vector<velk::Ref<T>>& list) {
  if (list.empty()) return nullptr;
  velk::Ref<T> last = std::move(list.back());
  list.pop_back();
  return last;
}

/// Removes element `index` by moving the last one into its place.
template <class T>
void RemoveSwapBack(std::vector<T>& list, size_t index) {
  // The test avoids moving the last element onto itself. Order is not kept, so callers walk the
  // list from its end: the element moved into the gap has then been visited already.
  if (index + 1 != list.size()) list[index] = std::move(list.back());
  list.pop_back();
}

bool Contains(const IntegerRectangle& outer, const IntegerRectangle& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.top() <= outer.top();
}

std::string Lowered(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

void Fail(const OnCallBackTexRect& callback) {
  if (callback) callback(nullptr, velk::Rect{0.0f, 0.0f, 0.0f, 0.0f}, std::string());
}

}  // namespace

velk::Rect IntegerRectangle::rect() const {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
          static_cast<float>(height)};
}

std::string IntegerRectangle::ToString() const {
  return velk::Format("x{0}_y:{1}_width:{2}_height{3}_top:{4}_right{5}", x, y, width, height, top(),
                      right());
}

DynamicAtlasPage::DynamicAtlasPage(int32_t index, int32_t width, int32_t height)
    : m_Index(index), m_Width(width), m_Height(height) {
  m_Texture = velk::MakeRef<velk::RenderTexture>(width, height, 0, velk::TextureFormat::RGBA8);
  m_Texture->SetFilterMode(velk::FilterMode::Bilinear);
  m_Texture->SetName(velk::Format("DynamicAtlas-{0}*{1}-{2}", width, height, index));
  // A new page starts transparent rather than with whatever the memory held.
  if (velk::GraphicsDevice::Current()) {
    auto clear = velk::CommandBufferPool::Get("DynamicAtlasClear");
    clear->SetRenderTarget(m_Texture.Get());
    clear->ClearRenderTarget(false, true, velk::Color{0.0f, 0.0f, 0.0f, 0.0f});
    velk::Graphics::ExecuteCommandBuffer(clear.Get());
    velk::CommandBufferPool::Release(clear.Get());
  }
  CopyMaterial();
  // The whole page starts as one free rectangle, from which placements cut their share.
  m_FreeAreasList.emplace_back(
      DynamicAtlasMgr::Instance()->AllocateIntegerRectangle(0, 0, width, height));
}

DynamicAtlasPage::~DynamicAtlasPage() = default;

velk::RenderTexture* DynamicAtlasPage::texture() const { return m_Texture.Get(); }

// The material is shared by all pages and kept once found; while neither source yields one, each
// call tries again. The static reference is held alongside it for the loaded asset.
velk::Material* DynamicAtlasPage::CopyMaterial() {
  static velk::Ref<velk::Material> copyMat;
  static velk::Ref<Velk::Res::AssetReference> copyReference;
  if (copyMat) return copyMat.Get();
  // The content's copy material when it ships one, else the kit's own copy shader.
  if (auto* resources = ResManager::TryInstance()) {
    Velk::Res::AssetOperationHandle* handle = nullptr;
    copyReference = resources->LoadSync(kCopyMaterialPath, handle);
    copyMat = velk::Ref<velk::Material>(
        handle ? dynamic_cast<velk::Material*>(handle->AssetObject()) : nullptr);
  }
  if (!copyMat) {
    if (velk::Shader* shader = Velk::UI::fx_shaders::Find(kCopyShader)) {
      copyMat = velk::MakeRef<velk::Material>(shader);
    }
  }
  return copyMat.Get();
}

// Returns an index into the free list, or -1 when nothing fits. `bestX` starts beyond the page so
// that the first fitting area is accepted; after that only areas farther left are considered. With
// fitting, inexact areas at x 200, 40 and 0, the one at 0 wins wherever it stands in the list.
int32_t DynamicAtlasPage::GetFreeAreaIndex(int32_t width, int32_t height, int32_t padding) const {
  if (width > m_Width || height > m_Height) {
    velk::LogError("To Large Texture for atlas");
    return -1;
  }
  int32_t bestX = m_Width + 1;
  int32_t result = -1;
  const int32_t paddedWidth = width + padding;
  const int32_t paddedHeight = height + padding;
  // An exact fit on either axis is taken at once; otherwise the leftmost fitting area wins.
  const auto exact = [this](int32_t w, int32_t h, const IntegerRectangle& area) {
    // Only filling the shorter side counts as exact: a width of 103 is exact in a 103 x 400 area,
    // but in a 103 x 50 area only a height of 50 would be. The width case also needs the area to
    // end before the page's right edge.
    return (w == area.width && area.width <= area.height && area.right() < m_Width) ||
           (h == area.height && area.height <= area.width);
  };
  for (int32_t i = static_cast<int32_t>(m_FreeAreasList.size()) - 1; i >= 0; --i) {
    const IntegerRectangle& area = *m_FreeAreasList[size_t(i)];
    if (area.x >= bestX) continue;
    int32_t w = paddedWidth;
    int32_t h = paddedHeight;
    if (w > area.width || h > area.height) {
      // At a page edge the texture may still fit without its padding.
      if (width > area.width || height > area.height) continue;
      w = width;
      h = height;
    }
    if (exact(w, h, area)) return i;
    bestX = area.x;
    result = i;
  }
  return result;
}

void DynamicAtlasPage::AddTexture(float posX, float posY, velk::Texture* srcTex,
                                  const std::string&) {
  // Without a graphics device (a headless tool) only the placement is kept.
  if (!velk::GraphicsDevice::Current()) return;
  velk::Material* material = CopyMaterial();
  if (!material || velk::IsNull(srcTex) || !m_Texture) return;
  // DynamicAtlas makes its pages square, so the width scales both axes. The vector holds x min, x
  // max, y min and y max as shares of the page: a texture 64 wide at x 512 on a 2048 page gives
  // 0.25 and 0.28125.
  const auto size = static_cast<float>(m_Width);
  material->SetVector(SHADER_KEY_AREA_RECT, {posX / size, (posX + float(srcTex->Width())) / size,
                                             posY / size, (posY + float(srcTex->Height())) / size});
  material->SetTexture(SHADER_KEY_COPY_TEXTURE, srcTex);
  // The texture travels in the material rather than as the blit's source. Pages share that
  // material, so both properties must be set anew before each blit.
  velk::Graphics::Blit(nullptr, m_Texture.Get(), material, 0);
}

void DynamicAtlasPage::AddFreeArea(IntegerRectangle* area) {
  if (!velk::IsNull(area)) m_FreeAreasList.emplace_back(area);
}

void DynamicAtlasPage::Release() {
  if (m_Texture) m_Texture->Destroy();
  m_Texture.Reset();
  m_FreeAreasList.clear();
}

// The numeric value of the group is the side of its pages in pixels.
DynamicAtlas::DynamicAtlas(DynamicAtlasGroup group)
    : m_Width(static_cast<int32_t>(group)), m_Height(static_cast<int32_t>(group)) {
  CreateNewPage();
}

DynamicAtlas::~DynamicAtlas() = default;

DynamicAtlasPage* DynamicAtlas::CreateNewPage() {
  // The count before the push becomes the page's index, so it matches the list position by which
  // Page later resolves `texIndex`.
  auto page = velk::MakeRef<DynamicAtlasPage>(GetAtlasCount(), m_Width, m_Height);
  m_PageList.push_back(page);
  return page.Get();
}

DynamicAtlasPage* DynamicAtlas::Page(int32_t index) const {
  return index >= 0 && index < GetAtlasCount() ? m_PageList[size_t(index)].Get() : nullptr;
}

const SaveTextureData* DynamicAtlas::Entry(const std::string& name) const {
  const auto* found = m_UsingTexture.Find(name);
  return found ? found->Get() : nullptr;
}

bool DynamicAtlas::IsUsingTexture(const std::string& name) const {
  return m_UsingTexture.Contains(name);
}

void DynamicAtlas::SetTexture(velk::Texture* texture, OnCallBackTexRect callBack) {
  if (velk::IsNull(texture)) {
    velk::LogInfo("Texture is Null");
    Fail(callBack);
    return;
  }
  // Padding is not counted here: a texture as large as the page still fits an empty one, because
  // GetFreeAreaIndex falls back to the size without padding.
  if (texture->Width() > m_Width || texture->Height() > m_Height) {
    velk::LogInfo("Texture is too big");
    Fail(callBack);
    return;
  }
  const std::string& name = texture->GetName();
  // The name alone identifies a texture, so a second texture with a placed name is answered with
  // the existing placement. A repeat call without a callback takes no reference.
  if (auto* found = m_UsingTexture.Find(name)) {
    if (!callBack) return;
    SaveTextureData& entry = **found;
    ++entry.referenceCount;
    DynamicAtlasPage* page = Page(entry.texIndex);
    callBack(page ? page->texture() : nullptr, entry.rect, name);
    return;
  }
  GetTextureData* request = DynamicAtlasMgr::Instance()->AllocateGetTextureData();
  request->name = name;
  request->callback = std::move(callBack);
  // OnRenderTexture answers from this list, so the request must be in it before the call.
  m_GetTextureTaskList.emplace_back(request);
  OnRenderTexture(name, texture);
}

void DynamicAtlas::OnRenderTexture(const std::string& name, velk::Texture* texture2D) {
  DynamicAtlasMgr* records = DynamicAtlasMgr::Instance();
  if (velk::IsNull(texture2D)) {
    std::vector<velk::Ref<GetTextureData>> pending;
    pending.swap(m_GetTextureTaskList);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
      GetTextureData& request = **it;
      if (request.name == name && request.callback) {
        request.callback(nullptr, velk::Rect{0.0f, 0.0f, 0.0f, 0.0f}, request.name);
      }
      records->ReleaseGetTextureData(&request);
    }
    return;
  }
  int32_t index = -1;
  velk::Ref<IntegerRectangle> placed(InsertArea(texture2D->Width(), texture2D->Height(), index));
  DynamicAtlasPage* page = Page(index);
  if (!placed || !page) {
    velk::LogError("No Area");
    return;
  }
  page->AddTexture(float(placed->x), float(placed->y), texture2D, name);
  SaveTextureData* entry = records->AllocateSaveTextureData();
  entry->texIndex = index;
  entry->rect = {float(placed->x), float(placed->y), float(texture2D->Width()),
                 float(texture2D->Height())};
  // Starts at zero because the loop below counts each request it answers: a single request leaves
  // 1, and one RemoveTexture then frees the area.
  entry->referenceCount = 0;
  if (auto* old = m_UsingTexture.Find(name)) records->ReleaseSaveTextureData(old->Get());
  // Registered before the callbacks run, so a callback that asks for the same name finds the
  // placement instead of copying the texture again.
  m_UsingTexture[name] = velk::Ref<SaveTextureData>(entry);
  records->ReleaseIntegerRectangle(placed.Get());

  // An answer may ask the atlas for more: the requests answered here are taken off first.
  std::vector<velk::Ref<GetTextureData>> pending;
  pending.swap(m_GetTextureTaskList);
  // A callback may remove this name or drop the atlas. The extra reference keeps the record alive
  // through the loop, and the weak pointer reads as null once the page texture is gone.
  velk::Ref<SaveTextureData> keep(entry);
  velk::Weak<velk::RenderTexture> pageTexture(page->texture());
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    GetTextureData& request = **it;
    if (request.name == name) {
      ++keep->referenceCount;
      if (request.callback) request.callback(pageTexture.Get(), keep->rect, request.name);
    }
    records->ReleaseGetTextureData(&request);
  }
}

// Uses the first page in creation order that has room and opens a new one only when none has;
// there the single free area is the whole page. The placed rectangle gets the texture's bare size
// at the area's x and y, and the padding only comes in when the free areas are cut.
IntegerRectangle* DynamicAtlas::InsertArea(int32_t width, int32_t height, int32_t& index) {
  DynamicAtlasPage* page = nullptr;
  IntegerRectangle* area = nullptr;
  for (const auto& candidate : m_PageList) {
    const int32_t at = candidate->GetFreeAreaIndex(width, height, m_Padding);
    if (at < 0) continue;
    page = candidate.Get();
    area = candidate->FreeAreas()[size_t(at)].Get();
    break;
  }
  if (!page) {
    page = CreateNewPage();
    if (page->FreeAreas().empty()) {
      index = -1;
      return nullptr;
    }
    area = page->FreeAreas().front().Get();
  }
  IntegerRectangle* placed =
      DynamicAtlasMgr::Instance()->AllocateIntegerRectangle(area->x, area->y, width, height);
  velk::Ref<IntegerRectangle> keep(placed);
  GenerateNewFreeAreas(placed, page);
  index = page->index();
  return placed;
}

void DynamicAtlas::GenerateNewFreeAreas(IntegerRectangle* target, DynamicAtlasPage* page) {
  if (!target || !page) return;
  DynamicAtlasMgr* records = DynamicAtlasMgr::Instance();
  velk::Ref<IntegerRectangle> divider;
  std::vector<velk::Ref<IntegerRectangle>>& free = page->FreeAreas();
  for (int32_t i = static_cast<int32_t>(free.size()) - 1; i >= 0; --i) {
    const velk::Ref<IntegerRectangle> area = free[size_t(i)];
    // Free areas may overlap, so one placement can meet several. An area whose x equals the padded
    // right edge passes this test as well; the cut then yields that same rectangle again as its
    // right-hand strip.
    if (target->x >= area->right() || area->x > target->right() + m_Padding ||
        target->y >= area->top() || area->y > target->top() + m_Padding) {
      continue;
    }
    if (!divider) {
      divider =
          m_Padding == 0
              ? velk::Ref<IntegerRectangle>(target)
              : velk::Ref<IntegerRectangle>(records->AllocateIntegerRectangle(
                    target->x, target->y, target->width + m_Padding, target->height + m_Padding));
    }
    // The local `area` holds its own reference, so the rectangle outlives its removal from the
    // list.
    RemoveSwapBack(free, size_t(i));
    GenerateDividedAreas(divider.Get(), area.Get(), m_WaitAddNewAreaList);
  }
  // With zero padding the divider is the target itself, which the caller still uses, so only a
  // separately allocated one goes back to the pool.
  if (divider && divider.Get() != target) records->ReleaseIntegerRectangle(divider.Get());
  FilterSelfSubAreas(m_WaitAddNewAreaList);
  // Popping also empties the member list, which must be empty before the next placement gathers
  // its strips there.
  while (velk::Ref<IntegerRectangle> area = Pop(m_WaitAddNewAreaList))
    free.push_back(area);
}

// Yields up to four strips, each spanning the full height or width of the area, so strips from
// adjoining sides overlap at the corner. Cutting 33 x 23 at the origin out of 100 x 100 leaves 67
// x 100 at (33, 0) and 100 x 77 at (0, 23).
void DynamicAtlas::GenerateDividedAreas(IntegerRectangle* divider, IntegerRectangle* area,
                                        std::vector<velk::Ref<IntegerRectangle>>& results) {
  if (!divider || !area) return;
  DynamicAtlasMgr* records = DynamicAtlasMgr::Instance();
  const size_t before = results.size();
  const auto add = [&](int32_t x, int32_t y, int32_t width, int32_t height) {
    results.emplace_back(records->AllocateIntegerRectangle(x, y, width, height));
  };
  if (area->right() - divider->right() >= 1) {
    add(divider->right(), area->y, area->right() - divider->right(), area->height);
  }
  if (divider->x - area->x >= 1) add(area->x, area->y, divider->x - area->x, area->height);
  if (area->top() - divider->top() >= 1) {
    add(area->x, divider->top(), area->width, area->top() - divider->top());
  }
  if (divider->y - area->y >= 1) add(area->x, area->y, area->width, divider->y - area->y);
  // An area the divider does not fully cover, though no strip came of it, stays free; any other
  // goes back to the pool, once.
  const bool kept =
      results.size() == before && (divider->width < area->width || divider->height < area->height);
  if (kept) {
    results.emplace_back(area);
  } else {
    records->ReleaseIntegerRectangle(area);
  }
}

// Drops rectangles that lie within another one. The inner loop ends with the removal, so of two
// equal rectangles one stays.
void DynamicAtlas::FilterSelfSubAreas(std::vector<velk::Ref<IntegerRectangle>>& areas) {
  DynamicAtlasMgr* records = DynamicAtlasMgr::Instance();
  for (int32_t i = static_cast<int32_t>(areas.size()) - 1; i >= 0; --i) {
    for (int32_t j = static_cast<int32_t>(areas.size()) - 1; j >= 0; --j) {
      if (j == i || !areas[size_t(j)] || !areas[size_t(i)] ||
          !Contains(*areas[size_t(j)], *areas[size_t(i)])) {
        continue;
      }
      records->ReleaseIntegerRectangle(areas[size_t(i)].Get());
      RemoveSwapBack(areas, size_t(i));
      break;
    }
  }
}

void DynamicAtlas::GetTeture(DynamicImage* dynamicImage, const std::string& path,
                             const std::string& name, OnCallBackTexRect callback) {
  // Textures that come through OnLoaded are filed under their lower-cased names, so `name` finds
  // them only in that form.
  if (auto* found = m_UsingTexture.Find(name)) {
    if (!callback) return;
    SaveTextureData& entry = **found;
    ++entry.referenceCount;
    DynamicAtlasPage* page = Page(entry.texIndex);
    callback(page ? page->texture() : nullptr, entry.rect, name);
    return;
  }
  auto* resources = ResManager::TryInstance();
  if (!resources) return;
  // The load may finish after the image is gone; the weak handle lets OnLoaded notice that and
  // stop.
  velk::Weak<DynamicImage> image(dynamicImage);
  auto reference = resources->AsyncLoad(
      path,
      ResManager::LoadCallback::Closure(this, [this, image, path, callback](velk::Object* asset) {
        OnLoaded(image, path, callback, asset);
      }));
  if (reference) m_tempAssetReference[name].push_back(reference);
}

void DynamicAtlas::OnLoaded(velk::Weak<DynamicImage> image, std::string path,
                            OnCallBackTexRect callback, velk::Object* asset) {
  if (!asset) return;
  velk::Texture* texture = velk::TextureOf(asset);
  if (!texture || texture->Dimension() != velk::TextureDimension::Tex2D) {
    velk::LogError("Failed To load Texture:{}", path);
    Fail(callback);
    return;
  }
  DynamicImage* shown = image.Get();
  if (!shown) return;
  // SetTexture uses the texture's name as its key, so the lower-casing must come first; the update
  // queue lower-cases its keys the same way.
  texture->SetName(Lowered(texture->GetName()));
  const std::string name = texture->GetName();
  if (callback) {
    // The first of up to two answers: the source texture is handed out now, and SetTexture later
    // calls the same callback with the page texture and the placed rectangle. The rectangle given
    // here has the page's size, not the texture's.
    callback(texture, velk::Rect{0.0f, 0.0f, float(m_Width), float(m_Height)}, name);
  }
  // The closure captures this reference, so the texture stays alive until the queued copy has run.
  velk::Ref<velk::Texture> loaded(texture);
  DynamicUpdateMgr::Action action = DynamicUpdateMgr::Action::Closure(
      this, [this, loaded, callback] { SetTexture(loaded.Get(), callback); });
  shown->action(action);
  DynamicUpdateMgr::Instance()->AddAction(name, action);
}

void DynamicAtlas::RemoveTexture(const std::string& name, bool) {
  velk::Ref<SaveTextureData>* found = m_UsingTexture.Find(name);
  if (!found) return;
  velk::Ref<SaveTextureData> entry = *found;
  // A count of 2 drops to 1 and the placement stays; a count of 1 drops to 0 and the area is
  // freed.
  if (--entry->referenceCount >= 1) return;
  DynamicAtlasMgr* records = DynamicAtlasMgr::Instance();
  if (DynamicAtlasPage* page = Page(entry->texIndex)) {
    const velk::Rect& r = entry->rect;
    page->AddFreeArea(records->AllocateIntegerRectangle(
        static_cast<int32_t>(r.x), static_cast<int32_t>(r.y), static_cast<int32_t>(r.width),
        static_cast<int32_t>(r.height)));
  }
  m_UsingTexture.Remove(name);
  records->ReleaseSaveTextureData(entry.Get());
}

// Forgets placements and requests and releases the load references, but leaves the pages and their
// free lists as they are; Release goes on to drop those.
void DynamicAtlas::Clear() {
  for (const auto& entry : m_tempAssetReference) {
    for (const auto& reference : entry.value) {
      if (reference) reference->Release();
    }
  }
  m_tempAssetReference.Clear();
  m_UsingTexture.Clear();
  m_GetTextureTaskList.clear();
}

void DynamicAtlas::Release() {
  Clear();
  for (const auto& page : m_PageList)
    page->Release();
  m_PageList.clear();
}

// Creates the atlas, and with it a first page, on first use; FindDynamicAtlas only looks one up.
DynamicAtlas* DynamicAtlasMgr::GetDynamicAtlas(DynamicAtlasGroup group) {
  velk::Ref<DynamicAtlas>& atlas = m_DynamicAtlasMap[group];
  if (!atlas) atlas = velk::MakeRef<DynamicAtlas>(group);
  return atlas.Get();
}

DynamicAtlas* DynamicAtlasMgr::FindDynamicAtlas(DynamicAtlasGroup group) const {
  auto found = m_DynamicAtlasMap.find(group);
  return found == m_DynamicAtlasMap.end() ? nullptr : found->second.Get();
}

IntegerRectangle* DynamicAtlasMgr::AllocateIntegerRectangle(int32_t x, int32_t y, int32_t width,
                                                            int32_t height) {
  velk::Ref<IntegerRectangle> rectangle = Pop(m_IntegerRectangleList);
  if (!rectangle) rectangle = velk::MakeRef<IntegerRectangle>();
  rectangle->_pooled = false;
  rectangle->x = x;
  rectangle->y = y;
  rectangle->width = width;
  rectangle->height = height;
  // The caller's list takes the reference; the pool no longer holds it.
  return rectangle.Get();
}

void DynamicAtlasMgr::ReleaseIntegerRectangle(IntegerRectangle* rectangle) {
  // The flag turns a second release into a no-op. If a record entered the pool twice, two owners
  // could be given the same one.
  if (velk::IsNull(rectangle) || rectangle->_pooled) return;
  rectangle->_pooled = true;
  m_IntegerRectangleList.emplace_back(rectangle);
}

// A reused record keeps its old values, so the caller must set page index, rectangle and count, as
// OnRenderTexture does.
SaveTextureData* DynamicAtlasMgr::AllocateSaveTextureData() {
  velk::Ref<SaveTextureData> data = Pop(m_SaveTextureDataList);
  if (!data) data = velk::MakeRef<SaveTextureData>();
  data->_pooled = false;
  return data.Get();
}

void DynamicAtlasMgr::ReleaseSaveTextureData(SaveTextureData* data) {
  if (velk::IsNull(data) || data->_pooled) return;
  data->_pooled = true;
  m_SaveTextureDataList.emplace_back(data);
}

GetTextureData* DynamicAtlasMgr::AllocateGetTextureData() {
  velk::Ref<GetTextureData> data = Pop(m_GetTextureDataList);
  if (!data) data = velk::MakeRef<GetTextureData>();
  data->_pooled = false;
  return data.Get();
}

void DynamicAtlasMgr::ReleaseGetTextureData(GetTextureData* data) {
  if (velk::IsNull(data) || data->_pooled) return;
  data->_pooled = true;
  // Cleared so that a pooled record does not keep alive what the callback captured. The name stays
  // until SetTexture overwrites it.
  data->callback = nullptr;
  m_GetTextureDataList.emplace_back(data);
}

void DynamicAtlasMgr::ClearAllCache() {
  m_GetTextureDataList.clear();
  m_SaveTextureDataList.clear();
  m_IntegerRectangleList.clear();
}

void DynamicAtlasMgr::OnDestroy() {
  ClearAllCache();
  for (const auto& [group, atlas] : m_DynamicAtlasMap) {
    // Images are told while the page textures still exist; the Release that follows destroys them.
    DynamicImage::OnAtlasDropped(atlas.Get());
    atlas->Release();
    atlas->Destroy();
  }
  m_DynamicAtlasMap.clear();
  if (auto* queue = DynamicUpdateMgr::TryInstance()) queue->GetSceneObject()->Destroy();
}

void DynamicUpdateMgr::AddAction(const std::string& texName, Action action) {
  if (texName.empty() || !action) return;
  std::vector<Action>& list = renderTextureActions[Lowered(texName)];
  if (std::find(list.begin(), list.end(), action) == list.end()) list.push_back(std::move(action));
}

void DynamicUpdateMgr::RemoveAction(const std::string& texName, const Action& action) {
  if (texName.empty()) return;
  auto found = renderTextureActions.find(Lowered(texName));
  if (found == renderTextureActions.end()) return;
  std::erase(found->second, action);
}

void DynamicUpdateMgr::Update() {
  if (renderTextureActions.empty()) return;
  // Each Update serves one name with all its actions, so three queued names take three updates.
  // When several images wait for one texture, the first action copies it and the others find it
  // placed. The key is a copy because actions may change the map.
  const std::string key = renderTextureActions.begin()->first;
  // Actions added to this name while it runs run in this frame too.
  for (size_t i = 0;; ++i) {
    // The list is looked up anew each round and the action copied, since a running action may add
    // to or remove from that list.
    auto found = renderTextureActions.find(key);
    if (found == renderTextureActions.end() || i >= found->second.size()) break;
    Action action = found->second[i];
    if (action) action();
  }
  renderTextureActions.erase(key);
}

}  // namespace GFrame
