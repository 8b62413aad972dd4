/*
 * Lays out and draws groups of section items in two passes that have to agree. The layout pass
 * comes first: it moves a running point down item by item and stores Width and Height in the
 * items. The draw pass walks the same lists in the same order with its own point, skips items out
 * of view by their stored heights and draws the others. Both take fonts, indents and gaps from the
 * same helpers, and both handle captions and a region's own items by recursion, so a change of
 * spacing in one pass needs its counterpart in the other.
 */
#include "render/SectionItems.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "render/PictureDraw.h"
#include "render/RegionPage.h"
#include "render/TableItems.h"

#include <algorithm>

namespace {

// The group whose fonts and indents the extra item takes.
constexpr int kBody = 1;

// A region's page at its actual size: points at the screen's 96 pixels per inch, times the pass's
// pixel scale.
constexpr double kScreenPixelsPerPoint = 96.0 / 72.0;

// ---- Fonts and gaps, the same for both passes ------------------------------------------------------

int GroupIndex(int group) { return std::clamp(group, 0, SectionCount - 1); }

const TFontRecord& ParagraphFont(int group, bool inCaption) {
  const TSystemParam& s = SystemParam;
  return inCaption ? s.CaptionParagraphFonts[GroupIndex(group)] : s.ParagraphFonts[GroupIndex(group)];
}

uint8_t ParagraphIndent(int group, bool inCaption) {
  const TSystemParam& s = SystemParam;
  return inCaption ? s.CaptionParagraphIndent[GroupIndex(group)] : s.ParagraphIndent[GroupIndex(group)];
}

// A style past the last configured one takes the last, so the font and indent tables are not read
// beyond their end.
int SubtitleStyle(uint8_t style) { return std::min<int>(style, SubtitleStyleCount - 1); }

const TFontRecord& SubtitleFont(int group, bool inCaption, uint8_t style) {
  const TSystemParam& s = SystemParam;
  return (inCaption ? s.CaptionSubtitleFonts : s.SubtitleFonts)[GroupIndex(group)][SubtitleStyle(style)];
}

uint8_t SubtitleCode(int group, bool inCaption, uint8_t style) {
  const TSystemParam& s = SystemParam;
  return (inCaption ? s.CaptionSubtitleIndents : s.SubtitleIndents)[GroupIndex(group)][SubtitleStyle(style)];
}

int HeadingLevel(uint8_t style) { return std::min<int>(style, CatalogLevelCount - 1); }

// Measuring counts an indent of n blanks as the code n + 2 (the drawing code itself is n).
uint8_t MeasuringCode(uint8_t code) { return code >= 3 ? static_cast<uint8_t>(std::min(code + 2, 255)) : code; }

// The measuring code of a paragraph indented by that many blanks.
uint8_t IndentCode(uint8_t blanks) { return static_cast<uint8_t>(std::min(blanks + 2, 255)); }

// A null item, the absent neighbour at either end of a list, matches no kind.
bool IsKind(const TSectionItem* item, TSectionKind kind) { return item && item->Kind == kind; }

// Gaps before and after, in paragraph gaps.
struct TGaps {
  int Before = 0, After = 0;
};

// Style 1 takes no gap before it and style 0 none after it; subtitles that follow one another get
// none between them. Style 2 between two paragraphs gives {4, 2}, and as the first item of its
// list {0, 2}.
TGaps SubtitleGaps(uint8_t style, const TSectionItem* previous, const TSectionItem* next) {
  const int s = SubtitleStyle(style);
  return {previous && !IsKind(previous, skSubtitle) && s != 1 ? 4 : 0,
          s != 0 && next && !IsKind(next, skSubtitle) ? 2 : 0};
}

// A level 2 heading gets 6 gaps before it, the other levels 4. A subtitle on either side removes
// the gap on that side, while a neighbouring heading does not.
TGaps HeadingGaps(uint8_t style, const TSectionItem* previous, const TSectionItem* next) {
  return {previous && !IsKind(previous, skSubtitle) ? (HeadingLevel(style) == 2 ? 6 : 4) : 0,
          next && !IsKind(next, skSubtitle) ? 2 : 0};
}

// When this holds, a table without caption items is followed by a step back of four line widths
// instead of a gap, which brings the next table up against it.
bool PacksWithNext(const TSectionItem* next) { return IsKind(next, skLineTable) && SystemParam.PackLineTable; }

// Where caption items are laid out: as wide as the picture or table when SameWidthCaption asks.
int CaptionWidth(int width, int itemWidth) { return SystemParam.SameWidthCaption && itemWidth > 0 ? itemWidth : width; }

std::string RegionPagePath(const TFormatSection& region) {
  // The empty path makes RegionPageReadable return False, so a region without a file name or a
  // work folder falls back to its text.
  if (region.FileName.empty() || SystemParam.WorkDir.empty()) return {};
  return AddPathDelimiter(SystemParam.WorkDir) + region.FileName;
}

// A region shows its text when FormatTextFirst asks for it or when its page cannot be shown.
bool ShowsRegionPage(const TFormatSection& region) {
  // FormatTextFirst has no effect on a region without paragraphs: its page is still tried. Both
  // passes ask this question, and drawing relies on the answer layout got, because it works out
  // the page's height from item.Height.
  if (SystemParam.FormatTextFirst && !region.Paragraphs.empty()) return false;
  return RegionPageReadable(RegionPagePath(region));
}

// What follows a region's text or page: its own items between gaps, or one gap.
int RegionTrailingHeight(const TDrawContext& context, const TFormatSection& region) {
  // Has to equal what the layout of skFormat adds after the text or page. With LineGap 2,
  // ParagraphGap 6 and two items 20 and 30 high it gives 4 + 6 + 50 = 60.
  if (region.Sections.empty()) return context.ParagraphGap + context.LineGap;
  int height = 2 * context.LineGap + context.ParagraphGap;
  for (const TSectionItem& item : region.Sections) height += item.Height;
  return height;
}

// ---- Layout -------------------------------------------------------------------------------------

class TLayoutPass {
 public:
  // The total is the caller's point, held by reference: y is the running height, x the greatest
  // item width so far.
  TLayoutPass(TDrawContext& context, int viewHeight, TIntegerList* hitLines, QPoint& total)
      : context_(context), viewHeight_(viewHeight), hitLines_(hitLines), total_(total) {}

  // Neighbours come from this list alone, so the first and last items of a group see null there,
  // whatever the next group holds.
  void List(TSectionList& list, int group, bool inCaption, int width) {
    for (size_t i = 0; i < list.size(); ++i)
      Item(list[i], group, inCaption, i > 0 ? &list[i - 1] : nullptr, i + 1 < list.size() ? &list[i + 1] : nullptr,
           width);
  }

  void Item(TSectionItem& item, int group, bool inCaption, const TSectionItem* previous, const TSectionItem* next,
            int width) {
    // Taken before anything is measured, so that the Height stored at the end also covers gaps,
    // captions and nested items.
    const int top = total_.y();
    // Cleared first, so that an item without a record of the expected type keeps no width from an
    // earlier layout.
    item.Width = 0;
    switch (item.Kind) {
      case skParagraph:
        if (const auto* paragraph = item.Record<TParagraphSection>()) {
          // Styles 0 to 2 are alignment codes already (right, centred, left without indent). From
          // 3 on the group's indent applies: 2 blanks are measured as code 4.
          const uint8_t code = item.Style < 3 ? item.Style : IndentCode(ParagraphIndent(group, inCaption));
          item.Width = Paragraph(width, *paragraph, ParagraphFont(group, inCaption), code, {});
        }
        break;
      case skSubtitle:
        if (const auto* paragraph = item.Record<TParagraphSection>())
          item.Width = Paragraph(width, *paragraph, SubtitleFont(group, inCaption, item.Style),
                                 MeasuringCode(SubtitleCode(group, inCaption, item.Style)),
                                 SubtitleGaps(item.Style, previous, next));
        break;
      case skTextTable:
        if (const auto* table = item.Record<TTextTableSection>()) {
          QPoint size;
          MeasureTextTable(context_, width, *table, group, inCaption, item.Style, hitLines_, &total_, size);
          item.Width = size.x();
        }
        break;
      case skPicture:
        if (auto* picture = item.Record<TPictureSection>()) {
          // The picture is measured before its captions because CaptionWidth needs picture->Width.
          // The item then takes the wider of the two.
          MeasurePicture(context_, width, *picture, item.Style, &total_);
          item.Width = std::max(picture->Width, Captions(picture->Caption, group, CaptionWidth(width, picture->Width),
                                                         context_.ParagraphGap + context_.LineGap));
        }
        break;
      case skLineTable:
        if (auto* table = item.Record<TLineTableSection>()) {
          MeasureLineTable(context_, width, viewHeight_, *table, IsKind(previous, skLineTable),
                           IsKind(next, skLineTable), hitLines_, &total_);
          // Applies when the table has no caption items. With a TableLineWidth of 2 a packed table
          // moves the running point back by 8, and its stored height shrinks by as much, which
          // keeps skipped and drawn tables in step.
          const int alone =
              PacksWithNext(next) ? -4 * SystemParam.TableLineWidth : context_.ParagraphGap + context_.LineGap;
          item.Width = std::max(table->Width, Captions(table->Cells, group, CaptionWidth(width, table->Width), alone));
        }
        break;
      case skCatalog:
        if (auto* heading = item.Record<TCatalogSection>()) {
          const TGaps gaps = HeadingGaps(item.Style, previous, next);
          // Computed while the running point is still at the heading's start, since Paragraph
          // moves it. With 4 gaps before the heading, Top lies 2 paragraph gaps below that start;
          // with none, 2 above it.
          heading->Top = (gaps.Before - 2) * context_.ParagraphGap + total_.y();
          const int level = HeadingLevel(item.Style);
          item.Width = Paragraph(width, heading->Paragraph, SystemParam.CatalogFonts[GroupIndex(group)][level],
                                 MeasuringCode(SystemParam.CatalogIndents[GroupIndex(group)][level]), gaps);
        }
        break;
      case skBlankLines: {
        // One blank line is as high as an empty paragraph in the group's font. The sample is
        // measured with a null total, so it does not move the running point itself. The product is
        // formed as a double and turned into pixels once: 18 pixels and 3 lines give 54.
        QPoint sample;
        MeasureParagraph(context_, 0, TParagraphSection{}, ParagraphFont(group, inCaption), 2, 0, 0, nullptr, nullptr,
                         sample);
        total_.ry() += LayoutPixels(static_cast<double>(sample.y()) * item.BlankLines());
        item.Width = width;
        break;
      }
      case skFormat:
        if (auto* region = item.Record<TFormatSection>()) {
          item.Width = width;
          if (ShowsRegionPage(*region)) {
            // A shown page takes the height of the view, gaps around it included; a negative view
            // height counts as 0.
            total_.ry() += std::max(viewHeight_, 0);
          } else {
            for (const TParagraphSection& paragraph : region->Paragraphs)
              Paragraph(width, paragraph, ParagraphFont(group, inCaption),
                        IndentCode(ParagraphIndent(group, inCaption)), {});
          }
          if (region->Sections.empty()) {
            total_.ry() += context_.ParagraphGap + context_.LineGap;
          } else {
            total_.ry() += context_.LineGap + context_.ParagraphGap;
            // The region's own items use the caption fonts and indents, in drawing as well.
            List(region->Sections, group, true, width);
            total_.ry() += context_.LineGap;
          }
        }
        break;
      default:
        break;
    }
    item.Height = total_.y() - top;
    total_.setX(std::max(total_.x(), item.Width));
  }

 private:
  int Paragraph(int width, const TParagraphSection& paragraph, const TFontRecord& font, uint8_t code, TGaps gaps) {
    QPoint size;
    MeasureParagraph(context_, width, paragraph, font, code, gaps.Before, gaps.After, hitLines_, &total_, size);
    return size.x();
  }

  // The caption items of a picture or table and the gap after them; without any, `alone` instead.
  // Gives the widest caption item.
  int Captions(TSectionList& caption, int group, int width, int alone) {
    if (caption.empty()) {
      total_.ry() += alone;
      return 0;
    }
    // The items' widths are valid once List has run, so the search for the widest one has to
    // follow it.
    List(caption, group, true, width);
    total_.ry() += context_.LineGap;
    int widest = 0;
    for (const TSectionItem& item : caption) widest = std::max(widest, item.Width);
    return widest;
  }

  TDrawContext& context_;
  int viewHeight_;
  TIntegerList* hitLines_;
  QPoint& total_;
};

// ---- Drawing ------------------------------------------------------------------------------------

class TDrawPass {
 public:
  // The point is the caller's and is left below the last item. A clip height of 0 or less means no
  // lower limit.
  TDrawPass(TDrawContext& context, TCanvas& canvas, int clipHeight, TFocusList* focus, QPoint& point)
      : context_(context), canvas_(canvas), clipHeight_(clipHeight), focus_(focus), point_(point) {}

  void List(const TSectionList& list, int group, bool inCaption, int width) {
    for (size_t i = 0; i < list.size(); ++i)
      Item(list[i], group, inCaption, i > 0 ? &list[i - 1] : nullptr, i + 1 < list.size() ? &list[i + 1] : nullptr,
           width);
  }

  void Item(const TSectionItem& item, int group, bool inCaption, const TSectionItem* previous, const TSectionItem* next,
            int width) {
    // Done before the visibility test and before drawing, while the point is still at the item's
    // top, so that an item scrolled out of view has its zone too.
    AddItemFocus(item, previous, width);
    // An item 100 high is drawn at y -100 and skipped at -101. On paper nothing is skipped,
    // because page breaks move the point during drawing and a stored height says nothing about the
    // page.
    const bool visible =
        context_.OnPaper() || (point_.y() + item.Height >= 0 && (clipHeight_ <= 0 || point_.y() < clipHeight_));
    if (!visible) {
      // The stored height stands in for drawing, so the lists must have been measured with the
      // same width and settings before.
      point_.ry() += item.Height;
      return;
    }
    DrawItem(item, group, inCaption, previous, next, width);
    // Once some text is selected, each drawn item adds a line end, even one that contributed no
    // text; JoinSelectedLines takes the surplus out at the end.
    if (!context_.SelectedText.empty()) context_.SelectedText += "\r\n";
  }

 private:
  void DrawItem(const TSectionItem& item, int group, bool inCaption, const TSectionItem* previous,
                const TSectionItem* next, int width) {
    switch (item.Kind) {
      case skParagraph:
        if (const auto* paragraph = item.Record<TParagraphSection>()) {
          const TFontRecord& font = ParagraphFont(group, inCaption);
          if (item.Style == 0)
            DrawParagraphRight(context_, canvas_, width, 0, 0, *paragraph, font, focus_, point_);
          else if (item.Style == 1)
            DrawParagraphCentred(context_, canvas_, width, 0, 0, *paragraph, font, focus_, point_);
          else
            DrawParagraphLeft(context_, canvas_, item.Style == 2 ? 0 : ParagraphIndent(group, inCaption), width, 0, 0,
                              *paragraph, &font, focus_, point_);
        }
        break;
      case skSubtitle:
        if (const auto* paragraph = item.Record<TParagraphSection>()) {
          const TGaps gaps = SubtitleGaps(item.Style, previous, next);
          // Drawing takes the indent code as it is set, where layout passed it through
          // MeasuringCode: a code of 4 is drawn as 4 and measured as 6.
          DrawAlignedParagraph(context_, canvas_, width, gaps.Before, gaps.After, *paragraph,
                               SubtitleFont(group, inCaption, item.Style), SubtitleCode(group, inCaption, item.Style),
                               focus_, point_);
        }
        break;
      case skTextTable:
        if (const auto* table = item.Record<TTextTableSection>())
          DrawTextTable(context_, canvas_, width, *table, inCaption, group, item.Style, focus_, point_);
        break;
      case skPicture:
        if (const auto* picture = item.Record<TPictureSection>()) {
          DrawPicture(context_, canvas_, width, *picture, item.Style, point_);
          // Has to be the width layout used, or the caption lines would break differently from the
          // heights that were measured.
          const int captionWidth = CaptionWidth(width, picture->Width);
          Captions(picture->Caption, group, width, captionWidth, PlacementShift(width, captionWidth, item.Style),
                   context_.ParagraphGap + context_.LineGap);
        }
        break;
      case skLineTable:
        if (const auto* table = item.Record<TLineTableSection>()) {
          DrawLineTable(context_, canvas_, width, *table, item.Style, IsKind(previous, skLineTable),
                        IsKind(next, skLineTable), point_);
          const int captionWidth = CaptionWidth(width, table->Width);
          // Styles above 1 leave the captions at the left edge; AddItemFocus applies the same rule
          // to the table's zone.
          const int shift = item.Style <= 1 ? PlacementShift(width, captionWidth, item.Style) : 0;
          Captions(table->Cells, group, width, captionWidth, shift,
                   PacksWithNext(next) ? -4 * SystemParam.TableLineWidth : context_.ParagraphGap + context_.LineGap);
        }
        break;
      case skCatalog:
        if (const auto* heading = item.Record<TCatalogSection>()) {
          const TGaps gaps = HeadingGaps(item.Style, previous, next);
          const int level = HeadingLevel(item.Style);
          DrawAlignedParagraph(context_, canvas_, width, gaps.Before, gaps.After, heading->Paragraph,
                               SystemParam.CatalogFonts[GroupIndex(group)][level],
                               SystemParam.CatalogIndents[GroupIndex(group)][level], focus_, point_);
        }
        break;
      case skBlankLines:
        point_.ry() += item.Height;
        break;
      case skFormat:
        if (const auto* region = item.Record<TFormatSection>()) DrawRegion(item, *region, group, inCaption, width);
        break;
      default:
        break;
    }
  }

  void DrawRegion(const TSectionItem& item, const TFormatSection& region, int group, bool inCaption, int width) {
    // Undoes the layout's sum: an item 660 high with 60 trailing leaves 600 for the page. With
    // LineGap 2 and ParagraphGap 6 the box starts 2 lower and is 600 - 4 - 6 = 590 high.
    if (ShowsRegionPage(region)) {
      // The page in the box a viewer pane would have had: a gap above, gaps below.
      const int height = item.Height - RegionTrailingHeight(context_, region);
      const QRect box(point_.x(), point_.y() + context_.LineGap, width,
                      height - 2 * context_.LineGap - context_.ParagraphGap);
      // The result is not needed: the point moves on by the full height whether or not the page
      // was painted, as layout counted it.
      DrawRegionPage(canvas_, RegionPagePath(region), QPoint(region.Region[0], region.Region[1]), box,
                     kScreenPixelsPerPoint * context_.AbsDrawScale);
      point_.ry() += height;
    } else {
      const TFontRecord& font = ParagraphFont(group, inCaption);
      for (const TParagraphSection& paragraph : region.Paragraphs)
        DrawParagraphLeft(context_, canvas_, ParagraphIndent(group, inCaption), width, 0, 0, paragraph, &font, focus_,
                          point_);
    }
    if (region.Sections.empty()) {
      point_.ry() += context_.ParagraphGap + context_.LineGap;
      return;
    }
    point_.ry() += context_.LineGap + context_.ParagraphGap;
    List(region.Sections, group, true, width);
    point_.ry() += context_.LineGap;
  }

  // The caption items below a picture or table, moved as it is aligned, and the gap after them;
  // without any, `alone` instead.
  void Captions(const TSectionList& caption, int group, int width, int captionWidth, int shift, int alone) {
    if (caption.empty()) {
      point_.ry() += alone;
      return;
    }
    const int x = point_.x();
    // Captions narrower than the full width follow their picture or table sideways, for example
    // 300 wide under a 300 wide picture in a width of 800. The old x is put back afterwards so
    // that the next item starts at the left edge again.
    if (captionWidth < width) point_.rx() += shift;
    List(caption, group, true, captionWidth);
    point_.setX(x);
    point_.ry() += context_.LineGap;
  }

  // A picture's or ruled table's zone, where its drawing puts it, whether it is drawn or not.
  void AddItemFocus(const TSectionItem& item, const TSectionItem* previous, int width) {
    if (!focus_) return;
    TFocus zone;
    int itemWidth = 0, itemHeight = 0, shift = 0, gap = context_.LineGap;
    if (const auto* picture = item.Kind == skPicture ? item.Record<TPictureSection>() : nullptr) {
      itemWidth = picture->Width;
      itemHeight = picture->Height;
      shift = PlacementShift(width, itemWidth, item.Style);
      zone.Number = picture->PictureNo;
    } else if (const auto* table = item.Kind == skLineTable ? item.Record<TLineTableSection>() : nullptr) {
      itemWidth = table->Width;
      itemHeight = table->Height;
      shift = item.Style <= 1 ? PlacementShift(width, itemWidth, item.Style) : 0;
      gap = LineTableGapBefore(context_, IsKind(previous, skLineTable));
      zone.Number = table->TableNo;
    } else {
      return;
    }
    // An item without a height, such as one that has not been measured, gets no zone.
    if (itemHeight <= 0) return;
    // The shift applies only while the item is narrower than the width; a wider one starts at the
    // left edge.
    zone.Left = point_.x() + (itemWidth < width ? shift : 0);
    zone.Top = point_.y() + gap;
    zone.Right = zone.Left + itemWidth;
    zone.Bottom = zone.Top + itemHeight;
    // DrawContentSections changes this to 4 for zones that come from the extra item.
    zone.Kind = 1;
    focus_->push_back(zone);
  }

  TDrawContext& context_;
  TCanvas& canvas_;
  int clipHeight_;
  TFocusList* focus_;
  QPoint& point_;
};

// "\r\n\r\n" becomes "\r\n" until none is left: items that drew no selected text leave no blank line.
void JoinSelectedLines(std::string& text) {
  // The search resumes at the place of the last erasure, not after it, so longer runs shrink too:
  // three line ends in a row become two, then one.
  for (size_t at = text.find("\r\n\r\n"); at != std::string::npos; at = text.find("\r\n\r\n", at)) text.erase(at, 2);
}

}  // namespace

// The lists are pointers into the sections, which must outlive them.
TContentLists ContentLists(TContentSections& sections) {
  TContentLists lists{};
  for (int group = 0; group < SectionCount; ++group) lists[group] = &sections[group];
  return lists;
}

void MeasureContentSections(TDrawContext& context, int width, int viewHeight, TContentSections& sections,
                            TSectionItem* extra, TIntegerList* hitLines, QPoint* total) {
  MeasureContentSections(context, width, viewHeight, ContentLists(sections), extra, hitLines, total);
}

void MeasureContentSections(TDrawContext& context, int width, int viewHeight, const TContentLists& sections,
                            TSectionItem* extra, TIntegerList* hitLines, QPoint* total) {
  // The pass needs a point to run on even when the caller wants no total. A given total is not
  // reset: measuring goes on from the values it holds.
  QPoint own;
  QPoint& running = total ? *total : own;
  TLayoutPass pass(context, viewHeight, hitLines, running);
  for (int group = 0; group < SectionCount; ++group) {
    // A null group is left out entirely, and an empty one adds no gap. DrawContentSections follows
    // the same rule, so that both passes reach the same y.
    if (!sections[group]) continue;
    pass.List(*sections[group], group, false, width);
    if (!sections[group]->empty()) running.ry() += 5 * context.ParagraphGap;
  }
  // The extra item comes after all groups and has no neighbours, so a subtitle or heading there
  // gets no gaps.
  if (extra && !std::holds_alternative<std::monostate>(extra->Section))
    pass.Item(*extra, kBody, false, nullptr, nullptr, width);
}

void DrawContentSections(TDrawContext& context, TCanvas& canvas, int width, int clipHeight, TBrushStyle brush,
                         const TContentSections& sections, const TSectionItem* extra, TFocusList* focus,
                         QPoint& point) {
  // ContentLists wants sections it could change, but the draw pass takes each list as const, so
  // nothing is written through these pointers.
  DrawContentSections(context, canvas, width, clipHeight, brush,
                      ContentLists(const_cast<TContentSections&>(sections)), extra, focus, point);
}

void DrawContentSections(TDrawContext& context, TCanvas& canvas, int width, int clipHeight, TBrushStyle brush,
                         const TContentLists& sections, const TSectionItem* extra, TFocusList* focus, QPoint& point) {
  canvas.SetBrushStyle(brush);
  TDrawPass pass(context, canvas, clipHeight, focus, point);
  for (int group = 0; group < SectionCount; ++group) {
    if (!sections[group]) continue;
    pass.List(*sections[group], group, false, width);
    if (!sections[group]->empty()) point.ry() += 5 * context.ParagraphGap;
  }
  if (extra && !std::holds_alternative<std::monostate>(extra->Section)) {
    // Zones from this index on were added while the extra item was drawn, those of its captions
    // included, and get kind 4 instead of their own.
    const size_t before = focus ? focus->size() : 0;
    pass.Item(*extra, kBody, false, nullptr, nullptr, width);
    if (focus)
      for (size_t i = before; i < focus->size(); ++i) (*focus)[i].Kind = 4;
  }
  // Runs after the last item, since nested items add their line ends as well as the items that
  // hold them.
  JoinSelectedLines(context.SelectedText);
}
