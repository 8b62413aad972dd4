#pragma once
// The template tags of the formatted-text export: for each template (article, picture, page image,
// a value of a multi-valued item, a corner of an article's area) the context its tags read and the
// table from tag name to the function that writes the tag. The item templates share GroupName and
// GYItem; the picture and page-image templates name their files and sizes by the same Style
// words. The functions read only their context, which the job fills for one item.

#include "foundation/StructureRecords.h"
#include "foundation/StructureTrees.h"
#include "webout/TagTable.h"

#include <QImage>

#include <array>
#include <functional>
#include <string>
#include <vector>

// What GYItem reads of an item: the fields of the table of summary items that its kind carries.
struct TFormatItemFields {
  TArticleState Kind = asArticle;
  int32_t QiHao = 0, ZQiHao = 0;
  TPackedDate RiQi = 0, FaBu = 0, ShiShi = 0;
  bool IssueDates = false;  // 发布 and 实施
  const TIntegerList* BanHao = nullptr;
  std::array<const TIntegerList*, IndexedItemCount + 1> Lists{};
  const std::string* FenLei = nullptr;
  const std::string* DiQu = nullptr;
  int32_t TiaoHao = 0, Sequence = 0;
  bool HasTiaoHao = false, HasSequence = false;
  const TGaiYaoSections* Texts = nullptr;
  int32_t SeCai = -1;
  bool HasSeCai = false;
  int32_t ZiShu = 0;
  bool HasZiShu = false;
  const TArticleIndex* Article = nullptr;
  const TFormatIndex* FirstPage = nullptr;
  int32_t ArticleNo = -1;
  // Whether the dates of the item's group show months and days.
  bool GroupMonths = true, GroupDays = true;
};

// What the tags of every item template read.
struct TFormatItem {
  std::string GroupName;
  TFormatItemFields Fields;
  // The name of a value of a list item in the item's group.
  std::function<std::string(int row, int32_t id)> ListValueName;
  // The values joined by splitter, or each expanded through the template the splitter names when
  // there is one.
  std::function<std::string(const std::vector<std::string>& values, const std::string& splitter)> JoinValues;
  // The picture files of the article (written when missing), joined by splitter.
  std::function<std::string(const TArticleIndex& article, const std::string& splitter)> AssociatedFiles;
  // The text of a sub-template (empty, and reported, when it is missing).
  std::function<std::string(const std::string& name)> SubTemplate;
  // Lines of a section list as text, each after a line end and leftSpace blanks.
  std::function<std::string(const TSectionList& list, int textSet, int section, int leftSpace)> SectionsText;
  // The run was told to stop: sub-templates are left as they stand.
  std::function<bool()> Stopped;
};

std::string FormatGroupNameTag(TFormatItem& item, const TTemplateAttributes& attributes);
std::string FormatGYItemTag(TFormatItem& item, const TTemplateAttributes& attributes);

// ---- Articles -----------------------------------------------------------------------------------

struct TFormatArticle : TFormatItem {
  const TArticleIndex* Article = nullptr;
  const TFormatIndex* Page = nullptr;      // the first page image it lies on (cleared when none)
  const TArticleRect* Area = nullptr;      // its area on that page; none
  std::function<const TContentSections*()> Content;  // loaded on first use; none when unreadable
  // A sub-template expanded for a picture, or for a page image of this article.
  std::function<std::string(const std::string& text, int32_t picture)> PictureText;
  std::function<std::string(const std::string& text, int32_t page)> PageText;
};

std::string ArticleStateTag(TFormatArticle& article, const TTemplateAttributes& attributes);
std::string ArticlePointTag(TFormatArticle& article, const TTemplateAttributes& attributes);
std::string ArticleContentTag(TFormatArticle& article, const TTemplateAttributes& attributes);
std::string ArticleArticlesTag(TFormatArticle& article, const TTemplateAttributes& attributes);
std::string ArticlePicturesTag(TFormatArticle& article, const TTemplateAttributes& attributes);
std::string ArticleLayoutsTag(TFormatArticle& article, const TTemplateAttributes& attributes);
const TTagTable<TFormatArticle>& FormatArticleTags();

// ---- Pictures and page images -------------------------------------------------------------------

// The images of a picture or a page image, read on first use.
struct TFormatImages {
  QImage Image, Thumbnail;
  TByteList ImageData, ThumbnailData;
};

// What the tags of the picture and page-image templates share: their images, and their files
// named by Style (TMB the thumbnail, PIC the picture).
struct TFormatImageItem : TFormatItem {
  std::function<const TFormatImages&()> Images;
  // The file of Style TMB or PIC as the text names it, written when missing; empty when it cannot
  // be written.
  std::function<std::string(bool thumbnail)> ImageFile;
};

std::string ImageFileTag(TFormatImageItem& item, const TTemplateAttributes& attributes);
std::string ImageSizeTag(TFormatImageItem& item, const TTemplateAttributes& attributes);

struct TFormatPicture : TFormatImageItem {
  const TPictureIndex* Picture = nullptr;
  const TSectionList* Caption = nullptr;
};

std::string PictureSizeTag(TFormatPicture& picture, const TTemplateAttributes& attributes);
std::string PictureHeightTag(TFormatPicture& picture, const TTemplateAttributes& attributes);
std::string PictureWidthTag(TFormatPicture& picture, const TTemplateAttributes& attributes);
std::string PicturePointTag(TFormatPicture& picture, const TTemplateAttributes& attributes);
std::string PictureContentTag(TFormatPicture& picture, const TTemplateAttributes& attributes);
const TTagTable<TFormatPicture>& FormatPictureTags();

struct TFormatPage : TFormatImageItem {
  const TFormatIndex* Page = nullptr;
  const TArticleRect* Area = nullptr;  // the area of the article the page is listed for; none
  // Writes the page file when it is missing; false when there is none afterwards.
  std::function<bool()> WritePageFile;
  // The page file as the text names it, and its size in bytes.
  std::function<std::string()> PageFileName;
  std::function<int64_t()> PageFileBytes;
  // A sub-template expanded for an article of the page.
  std::function<std::string(const std::string& text, int32_t article)> ArticleText;
};

std::string PageFileTag(TFormatPage& page, const TTemplateAttributes& attributes);
std::string PageSizeTag(TFormatPage& page, const TTemplateAttributes& attributes);
std::string PageHeightTag(TFormatPage& page, const TTemplateAttributes& attributes);
std::string PageWidthTag(TFormatPage& page, const TTemplateAttributes& attributes);
std::string PageCountTag(TFormatPage& page, const TTemplateAttributes& attributes);
std::string PageArticlesTag(TFormatPage& page, const TTemplateAttributes& attributes);
std::string PageAreaTag(TFormatPage& page, const TTemplateAttributes& attributes);
const TTagTable<TFormatPage>& FormatPageTags();

// ---- Values and corners -------------------------------------------------------------------------

// One value of a multi-valued item (the splitter's template).
struct TFormatValue {
  std::string Value;
};
std::string ValueItemNameTag(TFormatValue& value, const TTemplateAttributes& attributes);
const TTagTable<TFormatValue>& FormatValueTags();

// One corner of an article's area (the Point list's template) on a page of Width x Height.
struct TFormatCorner {
  double Width = 0, Y = 0, X = 0, Height = 0;
};
std::string CornerXTag(TFormatCorner& corner, const TTemplateAttributes& attributes);
std::string CornerYTag(TFormatCorner& corner, const TTemplateAttributes& attributes);
const TTagTable<TFormatCorner>& FormatCornerTags();

namespace formattext {

// The text without the control characters and blanks around it.
std::string Trimmed(const std::string& text);
std::string Joined(const std::vector<std::string>& values, const std::string& splitter);

}  // namespace formattext
