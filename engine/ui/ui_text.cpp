/*
 * Draws a string as one rendered image. DrawUI turns the font size into device pixels through the
 * element's matrix, has WrappedText break the lines at that pixel size, renders them and pins the
 * image to the rect by its anchor. PreferredSize measures the raw text, without that matrix or any
 * wrapping.
 */
#include "engine/ui/ui_text.h"

#include <cmath>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace bf {

namespace {
FontStyle StyleOf(bool bold) { return bold ? FontStyle::Bold : FontStyle::Normal; }
// Relies on anchors being numbered in rows of three, left to right: value 4 gives 4 % 3 = 1,
// Center.
TextAlignment AlignmentOf(TextAnchor a) {
  switch (static_cast<int>(a) % 3) {
    case 0: return TextAlignment::Left;
    case 1: return TextAlignment::Center;
    default: return TextAlignment::Right;
  }
}
}  // namespace

std::string UIText::WrappedText(int pixelSize, float maxWidthPixels) const {
  if (!wrap || maxWidthPixels <= 0) return text;
  Fonts& fonts = Fonts::Get();
  const FontStyle style = StyleOf(bold);
  std::string out;
  std::istringstream paragraphs(text);
  std::string para;
  bool firstPara = true;
  while (std::getline(paragraphs, para)) {
    if (!firstPara) out += '\n';
    firstPara = false;
    std::istringstream words(para);
    std::string word, line;
    while (words >> word) {
      std::string candidate = line.empty() ? word : line + " " + word;
      // A single word wider than the limit stays whole and overflows, since an empty line is not
      // broken.
      if (!line.empty() && fonts.Measure(candidate, pixelSize, style).x > maxWidthPixels) {
        out += line + '\n';
        line = word;
      } else {
        line = candidate;
      }
    }
    out += line;
  }
  return out;
}

Vec2 UIText::PreferredSize() const {
  int px = std::max(1, static_cast<int>(std::lround(fontSize)));
  return Fonts::Get().Measure(text, px, StyleOf(bold));
}

bool UIText::HashLook(DrawHash& hash) const {
  hash.Add(text);
  hash.Add(fontSize);
  hash.Add(alignment);
  hash.Add(bold);
  hash.Add(wrap);
  hash.Add(lineSpacing);
  if (RectTransform* rt = rectTransform()) hash.Add(rt->rect());
  return true;
}

void UIText::DrawUI(Canvas& canvas, const UIDrawContext& ctx) {
  if (text.empty()) return;
  Color c = DrawColor(ctx);
  if (c.a <= 0) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Affine2& M = ctx.pixelFromLocal;
  // Pixels per local unit along the element's x axis: the canvas scale times the element's.
  const float ps = M.a.Length();
  // Written negated so that a NaN scale is rejected too; ps is a divisor below.
  if (!(ps > 1e-6f)) return;
  const int px = static_cast<int>(std::lround(fontSize * ps));
  if (px < 1) return;
  Rect r = rt->rect();
  std::string shown = WrappedText(px, r.w * ps);
  TextImage img = Fonts::Get().Render(shown, px, StyleOf(bold), AlignmentOf(alignment));
  if (img.Empty()) return;
  Vec2 f = AnchorFraction(alignment);  // y down from the top
  Vec2 anchor{r.x + f.x * r.w, r.y + r.h - f.y * r.h};
  float wU = static_cast<float>(img.image->width) / ps, hU = static_cast<float>(img.image->height) / ps;
  // The same fraction of image and rect coincide: centred (0.5) in a rect from y 0 to 100, a text
  // 40 high has its top at 50 + 20 = 70.
  Vec2 topLeft{anchor.x - f.x * wU, anchor.y + f.y * hU};
  Affine2 localFromTexel{{1 / ps, 0}, {0, -1 / ps}, topLeft};
  canvas.DrawImage(*img.image, SnapToPixels(M * localFromTexel), c);
}

}  // namespace bf
