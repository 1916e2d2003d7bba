/*
 * Checks each late frame whether the content outgrew the registered view, then moves it and drops
 * the view.
 */
#include "ui/kit/lists/u_set_content_pos.h"

#include "engine/ui/rect_transform.h"

void USetContentPos::OnCreate() { m_selfRect = GetRectTransform(); }

void USetContentPos::InternalRush() {
  velk::RectTransform* reference = m_RectTrans.Get();
  velk::RectTransform* self = m_selfRect.Get();
  if (!reference || !self) return;
  const float height = self->GetRect().height;
  const float referenceHeight = reference->GetRect().height;
  if (height <= referenceHeight) return;
  // Keeps x; content 900 high in a 600 view gets y = 300.
  m_contentPos = {self->GetAnchoredPosition().x, height - referenceHeight};
  self->SetAnchoredPosition(m_contentPos);
  m_RectTrans = nullptr;
}
