// The tags of the formatted-text export's templates.

#include "webout/FormatTextTags.h"

#include "dataaccess/MarkupText.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "webout/FormatText.h"

#include <algorithm>

namespace formattext {

std::string Trimmed(const std::string& text) { return std::string(TrimControls(text)); }

// The splitter goes before each value but the first, so an empty value still keeps its place: "a",
// "" and "b" with "," give "a,,b". An empty list gives an empty text.
std::string Joined(const std::vector<std::string>& values, const std::string& splitter) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) text += (i ? splitter : std::string()) + values[i];
  return text;
}

}  // namespace formattext

using formattext::Joined;
using formattext::Trimmed;

namespace {

// The caller supplies the default, so one attribute can have different defaults in different tags:
// Format is "%2d" for packed numbers, "%s" for names and "%d" for counts.
std::string TagValue(const TTemplateAttributes& attributes, const char* key, const std::string& defaultValue) {
  std::string value;
  GetTemplateAttribute(attributes, key, defaultValue, value);
  return value;
}

bool IsWord(const std::string& text, const char* name) { return SameTextNoCase(text, name); }

std::string StyleOf(const TTemplateAttributes& attributes) { return TagValue(attributes, "Style", ""); }

// A negative LeftSpace is raised to 0, so SectionsText is not given a negative indent from here.
int LeftSpaceOf(const TTemplateAttributes& attributes) {
  return std::max(0, static_cast<int>(RadixToInt(TagValue(attributes, "LeftSpace", "0"), 0, ' ', 10)));
}

// Format applied to a whole number (default "%d").
std::string FormattedNumber(const TTemplateAttributes& attributes, int64_t value, const char* defaultFormat = "%d") {
  return FormatString(TagValue(attributes, "Format", defaultFormat), {value});
}

// Looks up the name of each id in the summary item given by row and puts each name through Format
// before joining. Format therefore wraps single values, not the whole list: Format "[%s]" with the
// names A and B hands "[A]" and "[B]" to JoinValues.
std::string ListValuesText(TFormatItem& item, int row, const TIntegerList& ids, const TTemplateAttributes& attributes) {
  // Without this return an item with no values would still reach JoinValues, with an empty list.
  if (ids.empty()) return {};
  const std::string format = TagValue(attributes, "Format", "%s");
  std::vector<std::string> values;
  for (int32_t id : ids) values.push_back(FormatString(format, {item.ListValueName(row, id)}));
  return item.JoinValues(values, TagValue(attributes, "Splitter", " "));
}

// Works like ListValuesText, but for packed numbers, which need no name lookup: 5 becomes "05"
// with the default format. PackedNumberText gives an empty text for 0, and that empty text is
// still passed on as a value.
std::string NumbersText(TFormatItem& item, const TIntegerList& numbers, const TTemplateAttributes& attributes) {
  if (numbers.empty()) return {};
  const std::string format = TagValue(attributes, "Format", "%2d");
  std::vector<std::string> values;
  for (int32_t number : numbers) values.push_back(PackedNumberText(number, format));
  return item.JoinValues(values, TagValue(attributes, "Splitter", " "));
}

}  // namespace

// ---- Every item template ------------------------------------------------------------------------

std::string FormatGroupNameTag(TFormatItem& item, const TTemplateAttributes&) { return item.GroupName; }

// Resolves Style in two steps. A key of the summary item table becomes a row number, and the
// switch picks the field that holds that row; rows without a case of their own are read as id
// lists. A style outside the table can still be one of the two article classes. A field that this
// kind of item does not have gives an empty text, so a template may name it without harm to the
// text around it.
std::string FormatGYItemTag(TFormatItem& item, const TTemplateAttributes& attributes) {
  const TFormatItemFields& fields = item.Fields;
  const std::string style = StyleOf(attributes);
  int row = 0;
  // Rows count from 1, which leaves 0 free to mean "not found"; the second condition ends the
  // search at the first match. The same row number later selects the switch case, the entry of
  // Lists and the item for ListValueName, so the order of the table and the case numbers must
  // change together.
  for (int r = 1; r <= IndexedItemCount && row == 0; ++r)
    if (SameTextNoCase(SummaryItemTable[static_cast<size_t>(r)].Key, style)) row = r;
  if (row == 0) {
    // Both styles below are worked out from the article's index entry, so an item without one
    // gives an empty text here.
    if (!fields.Article) return {};
    if (IsWord(style, "Position")) return PagePositionClass(*fields.Article, fields.FirstPage, fields.ArticleNo);
    if (IsWord(style, "SizeStr")) return WordCountClass(fields.Article->ZiShu);
    return {};
  }
  const std::string splitter = TagValue(attributes, "Splitter", " ");
  switch (row) {
    case 1:
    case 2:
      return PackedNumberText(row == 1 ? fields.QiHao : fields.ZQiHao, TagValue(attributes, "Format", "%2d"));
    case 3:
    case 22:
    case 23: {
      // A date of 0 is an item without that date: it gives nothing rather than the year "0000".
      const TPackedDate date = row == 3 ? fields.RiQi : row == 22 ? fields.FaBu : fields.ShiShi;
      // Rows 22 and 23 need IssueDates as well as a date, while row 3 needs the date alone. The
      // group's month and day switches below also apply to row 3 alone; the other two pass true
      // for both.
      if (date == 0 || (row != 3 && !fields.IssueDates)) return {};
      // The issue date shows what the group's date formats show.
      return PackedDateText(date, TagValue(attributes, "Splitter", "-"), row != 3 || fields.GroupMonths,
                            row != 3 || fields.GroupDays);
    }
    case 4:
      return fields.BanHao ? NumbersText(item, *fields.BanHao, attributes) : std::string();
    case 10:
    case 21: {
      const std::string* text = row == 10 ? fields.FenLei : fields.DiQu;
      // A null field gives nothing, but a field that is present and empty still goes through
      // Format, so "(%s)" would give "()". Row 25 below differs in this.
      return text ? FormatString(TagValue(attributes, "Format", "%s"), {*text}) : std::string();
    }
    case 11:
    case 35: {
      const bool has = row == 11 ? fields.HasTiaoHao : fields.HasSequence;
      const int32_t value = row == 11 ? fields.TiaoHao : fields.Sequence;
      // Here 0 means "no number", even when the flag says that the item has the field.
      if (!has || value == 0) return {};
      // The last two arguments turn the padding blanks into zeros, so 5 with the default format
      // gives "05".
      return FormatReplace(TagValue(attributes, "Format", "%2d"), {int64_t{value}}, ' ', '0');
    }
    case 12:
    case 13:
    case 14: {
      if (!fields.Texts) return {};
      std::vector<std::string> texts;
      // Texts is indexed by row - 1, so rows 12 to 14 read entries 11 to 13, whereas Lists further
      // down is indexed by the row itself.
      for (const TParagraphSection& paragraph : (*fields.Texts)[static_cast<size_t>(row - 1)])
        texts.push_back(StripMarkup(paragraph.Text));
      // The splitter is added after StripMarkup has run on the paragraphs, so a splitter that
      // holds markup, such as a line-break tag, reaches the output as the template wrote it.
      return Joined(texts, splitter);
    }
    case 25: {
      // Unlike rows 11 and 35, 0 is a real id here and is looked up; a negative value means that
      // there is none.
      if (!fields.HasSeCai || fields.SeCai < 0) return {};
      const std::string name = item.ListValueName(25, fields.SeCai);
      // An id without a name gives nothing at all, so that the fixed text in Format does not
      // appear around an empty name.
      return name.empty() ? std::string() : FormatString(TagValue(attributes, "Format", "%s"), {name});
    }
    case 32: {
      if (!fields.HasZiShu || fields.ZiShu < 1) return {};
      const std::string format = TagValue(attributes, "Format", "%d");
      // The count of a picture has its padding blanks turned into zeros and that of other items
      // keeps them: 12 through "%4d" gives "0012" for a picture and "  12" for an article.
      return fields.Kind == asPicture ? FormatReplace(format, {int64_t{fields.ZiShu}}, ' ', '0')
                                      : FormatString(format, {int64_t{fields.ZiShu}});
    }
    case 34:
      return fields.Article ? item.AssociatedFiles(*fields.Article, splitter) : std::string();
    default:
      break;
  }
  // Lists is read with the row number unchanged, so it needs a slot for each row up to
  // IndexedItemCount. A null entry and an empty list both end as an empty text.
  const TIntegerList* list = fields.Lists[static_cast<size_t>(row)];
  return list ? ListValuesText(item, row, *list, attributes) : std::string();
}

namespace {

// Articles, pictures and page images each have a table typed for their own item, so the shared
// entries are built once per type. The two handlers take a TFormatItem&, which means that TItem
// has to convert to it.
template <class TItem>
typename TTagTable<TItem>::TEntries FormatCommonTags() {
  return {{"GroupName", FormatGroupNameTag}, {"GYItem", FormatGYItemTag}};
}

}  // namespace

// ---- Articles -----------------------------------------------------------------------------------

std::string ArticleStateTag(TFormatArticle& article, const TTemplateAttributes& attributes) {
  // The result is the text of the Enabled or the Disabled attribute, by whether the condition
  // holds, and is empty when the chosen attribute is missing. An unknown Style returns before that
  // choice, so it does not give the Disabled text.
  const TArticleIndex& index = *article.Article;
  const std::string style = StyleOf(attributes);
  bool holds = false;
  if (IsWord(style, "First")) {
    // BanHao can hold several page numbers, and one of them being 1 is enough. The comparison is
    // with the whole packed value, so a page 1 that carries a Z flag or a prefix letter does not
    // match.
    holds = std::find(index.BanHao.begin(), index.BanHao.end(), 1) != index.BanHao.end() && index.TiaoHao == 1;
  } else if (IsWord(style, "Picture")) {
    holds = !index.RelatedPictures.empty();
  } else if (IsWord(style, "Table")) {
    holds = !index.RelatedTables.empty();
  } else if (IsWord(style, "PrevPage")) {
    // With two related page images NextPage holds and PrevPage does not; with three, both hold.
    holds = index.RelatedFormats.size() > 2;
  } else if (IsWord(style, "NextPage")) {
    holds = index.RelatedFormats.size() > 1;
  } else {
    return {};
  }
  return TagValue(attributes, holds ? "Enabled" : "Disabled", "");
}

std::string ArticlePointTag(TFormatArticle& article, const TTemplateAttributes& attributes) {
  const std::string style = StyleOf(attributes);
  // Count answers 0 for an article without an area, while List gives an empty text, so a template
  // can print the count in either case.
  if (IsWord(style, "Count")) return FormattedNumber(attributes, article.Area ? 4 : 0);
  if (!IsWord(style, "List") || !article.Area) return {};
  const std::string points = article.SubTemplate(TagValue(attributes, "ListFile", ""));
  const TArticleRect& area = *article.Area;
  // Page is read without a test, so an article that has an Area must also have its Page.
  const double w = article.Page->PdfWidth, h = article.Page->PdfHeight;
  std::string text;
  // Each pair is the vertical position first, then the horizontal one, and the loop below unpacks
  // it in that order. The corners go top left, top right, bottom right, bottom left, so that
  // joining them in turn traces the outline of the rectangle.
  const std::pair<double, double> corners[] = {
      {area.Top, area.Left}, {area.Top, area.Right}, {area.Bottom, area.Right}, {area.Bottom, area.Left}};
  for (const auto& [y, x] : corners) {
    TFormatCorner corner{w, y, x, h};
    // The sub-template is loaded once and expanded four times with nothing put between the
    // results, so any separator between points has to be in the sub-template itself.
    text += ExpandTags(points, FormatCornerTags(), corner, article.Stopped);
  }
  return Trimmed(text);
}

std::string ArticleContentTag(TFormatArticle& article, const TTemplateAttributes& attributes) {
  const TContentSections* sections = article.Content();
  if (!sections) return {};
  // Counts the entries of the three section lists, not the lines that SectionsText makes of them,
  // and returns before any text is built.
  if (IsWord(StyleOf(attributes), "LineCount"))
    return FormattedNumber(attributes,
                           static_cast<int64_t>((*sections)[0].size() + (*sections)[1].size() + (*sections)[2].size()));
  const int leftSpace = LeftSpaceOf(attributes);
  std::string lines;
  // The 0 selects the indents for body text; picture captions pass 1 instead. The section number s
  // goes along so that each section is laid out as its own kind.
  for (int s = 0; s < SectionCount; ++s) lines += article.SectionsText((*sections)[static_cast<size_t>(s)], 0, s, leftSpace);
  return Trimmed(lines);
}

// The number is that of the articles on this article's page, not something counted in the article,
// and Page must be set.
std::string ArticleArticlesTag(TFormatArticle& article, const TTemplateAttributes& attributes) {
  return FormattedNumber(attributes, static_cast<int64_t>(article.Page->RelatedArticles.size()));
}

// The sub-template named by ListFile is loaded once and filled for each related picture in index
// order. Trimming waits until the end, so control characters between two pictures stay. Layouts
// below does the same with the related page images.
std::string ArticlePicturesTag(TFormatArticle& article, const TTemplateAttributes& attributes) {
  const std::string sub = article.SubTemplate(TagValue(attributes, "ListFile", ""));
  std::string joined;
  for (int32_t p : article.Article->RelatedPictures) joined += article.PictureText(sub, p);
  return Trimmed(joined);
}

std::string ArticleLayoutsTag(TFormatArticle& article, const TTemplateAttributes& attributes) {
  const std::string sub = article.SubTemplate(TagValue(attributes, "ListFile", ""));
  std::string joined;
  for (int32_t f : article.Article->RelatedFormats) joined += article.PageText(sub, f);
  return Trimmed(joined);
}

// The table is built on the first call and shared by later ones; the language makes that first
// construction safe between threads. The result is a const reference to it, so callers need not
// copy it. The picture, page, value and corner tables work in the same way.
const TTagTable<TFormatArticle>& FormatArticleTags() {
  static const TTagTable<TFormatArticle> table{FormatCommonTags<TFormatArticle>(),
                                               {{"State", ArticleStateTag},
                                                {"Point", ArticlePointTag},
                                                {"Content", ArticleContentTag},
                                                {"Articles", ArticleArticlesTag},
                                                {"Pictures", ArticlePicturesTag},
                                                {"Layouts", ArticleLayoutsTag}}};
  return table;
}

// ---- Pictures and page images -------------------------------------------------------------------

namespace {

// Style TMB (1), PIC (0) or neither (-1).
int ImageStyle(const TTemplateAttributes& attributes) {
  const std::string style = StyleOf(attributes);
  return IsWord(style, "TMB") ? 1 : IsWord(style, "PIC") ? 0 : -1;
}

}  // namespace

std::string ImageFileTag(TFormatImageItem& item, const TTemplateAttributes& attributes) {
  const int style = ImageStyle(attributes);
  // An unknown Style returns before ImageFile is called, so a mistyped tag asks for no image file.
  return style < 0 ? std::string() : item.ImageFile(style == 1);
}

std::string ImageSizeTag(TFormatImageItem& item, const TTemplateAttributes& attributes) {
  const int style = ImageStyle(attributes);
  if (style < 0) return {};
  const TFormatImages& images = item.Images();
  // This is the byte size of the encoded image data, not its extent in pixels, which Height and
  // Width give.
  return FormattedNumber(attributes, static_cast<int64_t>((style == 1 ? images.ThumbnailData : images.ImageData).size()));
}

std::string PictureSizeTag(TFormatPicture& picture, const TTemplateAttributes& attributes) {
  // TXT is the character count from the picture's index entry, so it is answered without calling
  // Images().
  if (IsWord(StyleOf(attributes), "TXT")) return FormattedNumber(attributes, picture.Picture->ZiShu);
  return ImageSizeTag(picture, attributes);
}

namespace {

std::string PictureExtent(TFormatPicture& picture, const TTemplateAttributes& attributes, bool height) {
  const int style = ImageStyle(attributes);
  if (style < 0) return {};
  const TFormatImages& images = picture.Images();
  // The extent is taken from the decoded image. A null QImage has width and height 0, so an image
  // that could not be decoded shows as "0" and not as an empty text.
  const QImage& source = style == 1 ? images.Thumbnail : images.Image;
  return FormattedNumber(attributes, height ? source.height() : source.width());
}

}  // namespace

std::string PictureHeightTag(TFormatPicture& picture, const TTemplateAttributes& attributes) {
  return PictureExtent(picture, attributes, true);
}

std::string PictureWidthTag(TFormatPicture& picture, const TTemplateAttributes& attributes) {
  return PictureExtent(picture, attributes, false);
}

// A picture has no corner points: Count gives 0 and other styles nothing, so a sub-template
// written with the Point tag of articles still expands.
std::string PicturePointTag(TFormatPicture&, const TTemplateAttributes& attributes) {
  return IsWord(StyleOf(attributes), "Count") ? FormattedNumber(attributes, 0) : std::string();
}

std::string PictureContentTag(TFormatPicture& picture, const TTemplateAttributes& attributes) {
  // The first 1 selects the caption indents and the second is the section number. Caption is
  // dereferenced untested, so it must be set for each picture item.
  return Trimmed(picture.SectionsText(*picture.Caption, 1, 1, LeftSpaceOf(attributes)));
}

const TTagTable<TFormatPicture>& FormatPictureTags() {
  static const TTagTable<TFormatPicture> table{FormatCommonTags<TFormatPicture>(),
                                               {{"File", ImageFileTag},
                                                {"Size", PictureSizeTag},
                                                {"Height", PictureHeightTag},
                                                {"Width", PictureWidthTag},
                                                {"Point", PicturePointTag},
                                                {"Content", PictureContentTag}}};
  return table;
}

std::string PageFileTag(TFormatPage& page, const TTemplateAttributes& attributes) {
  // The file has to be written before its name is given: when WritePageFile reports failure the
  // tag is empty, so the text does not name a file that is not there. Other styles are left to the
  // image handler, which knows TMB and PIC.
  if (IsWord(StyleOf(attributes), "PDF")) return page.WritePageFile() ? page.PageFileName() : std::string();
  return ImageFileTag(page, attributes);
}

std::string PageSizeTag(TFormatPage& page, const TTemplateAttributes& attributes) {
  // Calls WritePageFile itself, so the size does not depend on a File tag standing earlier in the
  // template.
  if (IsWord(StyleOf(attributes), "PDF"))
    return page.WritePageFile() ? FormattedNumber(attributes, page.PageFileBytes()) : std::string();
  return ImageSizeTag(page, attributes);
}

namespace {

std::string PageExtent(TFormatPage& page, const TTemplateAttributes& attributes, bool height) {
  const std::string style = StyleOf(attributes);
  const TFormatIndex& index = *page.Page;
  // All three extents come from the page's index entry, so unlike the picture tags these need no
  // image to be read or decoded.
  if (IsWord(style, "PDF")) return FormattedNumber(attributes, height ? index.PdfHeight : index.PdfWidth);
  if (IsWord(style, "TMB")) return FormattedNumber(attributes, height ? index.ThumbnailHeight : index.ThumbnailWidth);
  if (IsWord(style, "PIC")) return FormattedNumber(attributes, height ? index.PictureHeight : index.PictureWidth);
  return {};
}

}  // namespace

std::string PageHeightTag(TFormatPage& page, const TTemplateAttributes& attributes) {
  return PageExtent(page, attributes, true);
}

std::string PageWidthTag(TFormatPage& page, const TTemplateAttributes& attributes) {
  return PageExtent(page, attributes, false);
}

std::string PageCountTag(TFormatPage& page, const TTemplateAttributes& attributes) {
  const std::string style = StyleOf(attributes);
  const TFormatIndex& index = *page.Page;
  if (IsWord(style, "Article")) return FormattedNumber(attributes, static_cast<int64_t>(index.RelatedArticles.size()));
  if (IsWord(style, "Picture")) return FormattedNumber(attributes, static_cast<int64_t>(index.RelatedPictures.size()));
  if (IsWord(style, "Table")) return FormattedNumber(attributes, static_cast<int64_t>(index.RelatedTables.size()));
  if (IsWord(style, "Advert")) return FormattedNumber(attributes, static_cast<int64_t>(index.RelatedAdverts.size()));
  return {};
}

std::string PageArticlesTag(TFormatPage& page, const TTemplateAttributes& attributes) {
  const std::string sub = page.SubTemplate(TagValue(attributes, "ListFile", ""));
  std::string joined;
  for (int32_t a : page.Page->RelatedArticles) {
    // One page can hold many articles, each a full template expansion, so a stop is looked for
    // before each of them. Stopped may be unset, and calling an empty function would throw. What
    // was joined up to then is still returned.
    if (page.Stopped && page.Stopped()) break;
    joined += page.ArticleText(sub, a);
  }
  return Trimmed(joined);
}

std::string PageAreaTag(TFormatPage& page, const TTemplateAttributes& attributes) {
  // The area is that of an article on the page; a page expanded without one gives nothing for any
  // style of this tag.
  if (!page.Area) return {};
  const TArticleRect& area = *page.Area;
  const TFormatIndex& index = *page.Page;
  const std::string style = StyleOf(attributes);
  // Shape and Coords fit the attributes of an HTML image-map area, where a rectangle is given as
  // left, top, right, bottom. Coords keeps the units of the PDF page, and Picture scales the same
  // four values to the page picture.
  if (IsWord(style, "Shape")) return "rect";
  if (IsWord(style, "Coords"))
    return FormatString("%d,%d,%d,%d",
                        {int64_t{area.Left}, int64_t{area.Top}, int64_t{area.Right}, int64_t{area.Bottom}});
  if (IsWord(style, "Picture")) {
    // The two PDF extents are divisors below, and a picture extent of 0 would turn all coordinates
    // on that axis into 0.
    if (index.PictureWidth < 1 || index.PictureHeight < 1 || index.PdfWidth < 1 || index.PdfHeight < 1) return {};
    // The casts keep the fraction, which whole-number division would drop. A picture 400 wide for
    // a PDF page 800 wide gives 0.5, so a Left of 100 comes out as "50".
    const float x = static_cast<float>(index.PictureWidth) / static_cast<float>(index.PdfWidth);
    const float y = static_cast<float>(index.PictureHeight) / static_cast<float>(index.PdfHeight);
    return FormatReal("%.0f", area.Left * x) + "," + FormatReal("%.0f", area.Top * y) + "," +
           FormatReal("%.0f", area.Right * x) + "," + FormatReal("%.0f", area.Bottom * y);
  }
  return {};
}

const TTagTable<TFormatPage>& FormatPageTags() {
  static const TTagTable<TFormatPage> table{FormatCommonTags<TFormatPage>(),
                                            {{"File", PageFileTag},
                                             {"Size", PageSizeTag},
                                             {"Height", PageHeightTag},
                                             {"Width", PageWidthTag},
                                             {"Count", PageCountTag},
                                             {"Articles", PageArticlesTag},
                                             {"Area", PageAreaTag}}};
  return table;
}

// ---- Values and corners -------------------------------------------------------------------------

std::string ValueItemNameTag(TFormatValue& value, const TTemplateAttributes& attributes) {
  return FormatString(TagValue(attributes, "Format", "%s"), {value.Value});
}

// Values and corners are not items of a group, so these two tables leave out GroupName and GYItem.
const TTagTable<TFormatValue>& FormatValueTags() {
  static const TTagTable<TFormatValue> table{{{"ItemName", ValueItemNameTag}}};
  return table;
}

namespace {

std::string CornerText(const TFormatCorner& corner, const TTemplateAttributes& attributes, bool isX) {
  const double value = isX ? corner.X : corner.Y;
  const std::string style = StyleOf(attributes);
  if (IsWord(style, "Pixels"))
    return FormatReplace(TagValue(attributes, "Format", "%d"), {static_cast<int64_t>(value)}, ' ', '0');
  if (IsWord(style, "Percent")) {
    std::string text =
        FormatReal(TagValue(attributes, "Format", "%.2f"), SafeDivide(value, isX ? corner.Width : corner.Height) * 100);
    // Turns the padding of a wide format into zeros: 5 through "%6.2f" becomes "005.00". Blanks
    // that Format holds around the number are replaced as well.
    std::replace(text.begin(), text.end(), ' ', '0');
    return text;
  }
  return {};
}

}  // namespace

std::string CornerXTag(TFormatCorner& corner, const TTemplateAttributes& attributes) {
  return CornerText(corner, attributes, true);
}

std::string CornerYTag(TFormatCorner& corner, const TTemplateAttributes& attributes) {
  return CornerText(corner, attributes, false);
}

const TTagTable<TFormatCorner>& FormatCornerTags() {
  static const TTagTable<TFormatCorner> table{{{"X", CornerXTag}, {"Y", CornerYTag}}};
  return table;
}
