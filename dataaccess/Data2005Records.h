#pragma once
// The fields of the 2005 index records and property blocks, each kind's listed once and in stored
// order, for the reader (TData2005) and the writer (TDataMaker) alike: a visitor walks an index
// record with an archive that either reads the fields out of the stored bytes or puts them in.
//
//   record archive: a.U8(offset, field), a.U16(...), a.I32(...), a.F64(...)  fixed offsets of
//                   the IDX record (Data2005Format.h)
//   block archive:  a(field) for a string, an i32 or an integer list, a.Titles() for the three
//                   title lists, one after another in the property block
//
// A reading archive gets the index as a modifiable record, a writing one as a const record. What
// a kind stores besides (block entries, volume numbers, counts the writer works out, the picture
// and table captions) the reader and the writer handle themselves.

#include "dataaccess/Data2005Format.h"

namespace data2005 {

// ---- Index records ----------------------------------------------------------------------------

template <typename A, typename I>
void VisitArticleRecord(A& a, I& index) {
  namespace at = article;
  a.I32(at::kDate, index.RiQi);
  a.U16(at::kTiaoHao, index.TiaoHao);
  a.I32(at::kQiHao, index.QiHao);
  a.I32(at::kZongQiHao, index.ZQiHao);
  a.I32(at::kWordCount, index.ZiShu);
  a.I32(at::kRelatedAdvert, index.RelatedAdvert);
}

template <typename A, typename I>
void VisitPictureRecord(A& a, I& index) {
  namespace at = picture;
  a.I32(at::kDate, index.RiQi);
  a.U8(at::kFormatCode, index.FormatCode);
  a.U16(at::kTiaoHao, index.TiaoHao);
  a.U16(at::kSequence, index.Sequence);
  a.I32(at::kWidth, index.Width);
  a.I32(at::kHeight, index.Height);
  a.I32(at::kColour, index.SeCai);
  a.I32(at::kQiHao, index.QiHao);
  a.I32(at::kZongQiHao, index.ZQiHao);
  a.I32(at::kWordCount, index.ZiShu);
  a.I32(at::kRelatedAdvert, index.RelatedAdvert);
  a.I32(at::kRelatedArticle, index.RelatedArticle);
  a.I32(at::kFurther1, index.Further[0]);
  a.I32(at::kFurther2, index.Further[1]);
}

template <typename A, typename I>
void VisitTableRecord(A& a, I& index) {
  namespace at = table;
  a.I32(at::kDate, index.RiQi);
  a.F64(at::kWidth, index.Width);
  a.F64(at::kHeight, index.Height);
  a.U8(at::kFormatCode, index.ThumbnailFormat);
  a.U16(at::kTiaoHao, index.TiaoHao);
  a.U16(at::kSequence, index.Sequence);
  a.I32(at::kQiHao, index.QiHao);
  a.I32(at::kZongQiHao, index.ZQiHao);
  a.I32(at::kWordCount, index.ZiShu);
  a.I32(at::kRelatedAdvert, index.RelatedAdvert);
  a.I32(at::kRelatedArticle, index.RelatedArticle);
  a.I32(at::kFurther1, index.Further[0]);
  a.I32(at::kFurther2, index.Further[1]);
}

template <typename A, typename I>
void VisitAdvertRecord(A& a, I& index) {
  namespace at = advert;
  a.I32(at::kDate, index.RiQi);
  a.U16(at::kTiaoHao, index.TiaoHao);
  a.I32(at::kQiHao, index.QiHao);
  a.I32(at::kZongQiHao, index.ZQiHao);
  a.I32(at::kWordCount, index.ZiShu);
  a.I32(at::kRelatedArticle, index.RelatedArticle);
  a.I32(at::kSize, index.DaXiao);
  a.I32(at::kColour, index.SeCai);
}

template <typename A, typename I>
void VisitFormatRecord(A& a, I& index) {
  namespace at = format;
  a.I32(at::kDate, index.RiQi);
  a.U8(at::kFormatCode, index.PictureFormat);
  a.I32(at::kQiHao, index.QiHao);
  a.I32(at::kZongQiHao, index.ZQiHao);
  a.I32(at::kWordCount, index.ZiShu);
  a.I32(at::kColour, index.SeCai);
  a.I32(at::kPageWidth, index.PdfWidth);
  a.I32(at::kPageHeight, index.PdfHeight);
  a.I32(at::kPictureWidth, index.PictureWidth);
  a.I32(at::kPictureHeight, index.PictureHeight);
  a.I32(at::kThumbnailWidth, index.ThumbnailWidth);
  a.I32(at::kThumbnailHeight, index.ThumbnailHeight);
}

// ---- Property blocks --------------------------------------------------------------------------

// The head every kind with titles shares: its category text, the region text, the titles and the
// issue dates.
template <typename A>
void VisitPropertyHead(A& a, auto& category, auto& index, int minor) {
  a(category);
  if (minor >= kMinorRegionText) a(index.DiQu);
  a.Titles();
  if (minor >= kMinorIssueDates) {
    a(index.FaBu);
    a(index.ShiShi);
  }
}

template <typename A, typename I>
void VisitArticleProperties(A& a, I& index, int minor) {
  VisitPropertyHead(a, index.FenLei, index, minor);
  for (auto* list : {&index.BanHao, &index.ZuoZhe, &index.LanMu, &index.BanMing, &index.ZhuanTi,
                     &index.ZhuanKan})
    a(*list);
  if (minor >= kMinorCharacterLists)
    for (auto* list : {&index.TiCai, &index.RenWu, &index.JiGou}) a(*list);
  if (minor >= kMinorEditorSource)
    for (auto* list : {&index.BianJi, &index.LaiYuan}) a(*list);
  for (auto* list : {&index.GuanJC, &index.RelatedTables, &index.RelatedFormats, &index.RelatedPictures})
    a(*list);
}

// Pictures and tables share their layout; the caption's section items end the block.
template <typename A, typename I>
void VisitGraphicProperties(A& a, I& index, int minor) {
  VisitPropertyHead(a, index.FenLei, index, minor);
  for (auto* list : {&index.LanMu, &index.BanHao, &index.BanMing, &index.RelatedFormats,
                     &index.RelatedPictures, &index.RelatedTables, &index.ZuoZhe, &index.ZhuanTi,
                     &index.ZhuanKan})
    a(*list);
  if (minor >= kMinorCharacterLists)
    for (auto* list : {&index.RenWu, &index.JiGou}) a(*list);
  if (minor >= kMinorEditorSource)
    for (auto* list : {&index.BianJi, &index.LaiYuan}) a(*list);
}

template <typename A, typename I>
void VisitAdvertProperties(A& a, I& index, int minor) {
  VisitPropertyHead(a, index.GGFenLei, index, minor);
  if (minor >= kMinorAdvertArea) a(index.MianJi);
  for (auto* list : {&index.GuanJC, &index.BanHao, &index.BanMing, &index.RelatedFormats,
                     &index.RelatedPictures, &index.RelatedTables, &index.ChanPin, &index.DanWei})
    a(*list);
  if (minor >= kMinorAdvertArea)
    for (auto* list : {&index.PinPai, &index.LeiXing}) a(*list);
}

// The areas (their count is the record's kAreaCount): five i32 each (left, top, right, bottom,
// article number), then from kMinorEditorSource one file name per area; a.Areas() reads or writes
// them.
template <typename A, typename I>
void VisitFormatProperties(A& a, I& index, int minor) {
  a(index.Name);
  a.Areas();
  a(index.BanHao);
  a(index.BanMing);
  if (minor >= kMinorPageSpecial) a(index.ZhuanKan);
  if (minor >= kMinorEditorSource) a(index.BianJi);
  for (auto* list : {&index.RelatedArticles, &index.RelatedAdverts, &index.RelatedPictures,
                     &index.RelatedTables})
    a(*list);
}

}  // namespace data2005
