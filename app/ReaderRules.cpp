/*
 * Pure rules for the reader pages: they turn scales, link texts, catalogue nodes and item records
 * into new values and keep no state between calls. The text and element zoom share one limit test,
 * so both stop at the same ends. A link target is cut first into path and anchors by
 * SplitLinkTarget; the anchors then go to FindAnchorNode, which turns them into a position in the
 * catalogue. RewritePdfLinks works in place on the bytes of a page PDF, and the LinkedItemsOf and
 * follow order functions give the items and the sequence in which related kinds are taken.
 */
#include "app/ReaderRules.h"

#include "dataaccess/DataServer.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "webout/WebServer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

constexpr float kScaleStep = 0.1f;

float Round2(float value) { return static_cast<float>(RoundToDecimals(2, value)); }

}  // namespace

// A direction of zero counts as downward here and in both step functions, since the test is for
// greater than zero.
bool AtTextScaleLimit(float scale, int direction) {
  return direction > 0 ? Round2(scale) >= MaxTextScale : Round2(scale) <= MinTextScale;
}

bool StepTextScale(float& scale, int direction) {
  if (AtTextScaleLimit(scale, direction)) return false;
  scale = Round2(scale + (direction > 0 ? kScaleStep : -kScaleStep));
  return true;
}

bool ParseScalePercent(std::string_view text, int& percent) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  const size_t start = pos;
  long value = 0;
  // Reading stops once the value has six digits, so a long run of digits cannot overflow:
  // "1234567" ends at 123456 and fails the range test below. Text after the digits, such as a
  // percent sign, is ignored.
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && value < 100000)
    value = value * 10 + (text[pos++] - '0');
  if (pos == start || value < MinScalePercent || value > MaxScalePercent) return false;
  percent = static_cast<int>(value);
  return true;
}

std::string ScaleEditText(std::string_view current, float scale) {
  std::string text(current);
  // A shorter text is padded first, because three characters are overwritten below. With "100%"
  // and a scale of 0.9 the result is " 90%": the number changes and the tail stays.
  if (text.size() < 3) text.resize(3, ' ');
  const std::string number = FormatString("%3d", {int64_t(std::lround(scale * 100))});
  text.replace(0, 3, number.substr(number.size() - 3));
  return text;
}

std::string ScaleRangeMessage() {
  return platform::Gbk("文本的放缩比例应该在") + std::to_string(MinScalePercent) + platform::Gbk("％到") +
         std::to_string(MaxScalePercent) + platform::Gbk("％之间。");
}

void StepElementScale(float& scale, int direction) {
  // The sign goes before the limit test, so a fixed-width scale of -4.0 that is enlarged becomes
  // 4.0 without a step, while -1.2 becomes 1.3.
  scale = std::fabs(scale);
  if (AtTextScaleLimit(scale, direction)) return;
  scale = Round2(scale + (direction > 0 ? kScaleStep : -kScaleStep));
}

void ToggleFixedWidth(float& scale) { scale = -scale; }

TLinkPath SplitLinkPath(std::string_view path) {
  TLinkPath result;
  // "a\b\c" gives the folder "b\" and the name "c"; a path without a backslash is all name and
  // leaves the folder empty.
  const size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) {
    result.Name = path;
    return result;
  }
  result.Name = path.substr(slash + 1);
  const std::string_view folder = path.substr(0, slash);
  const size_t before = folder.rfind('\\');
  result.Folder = std::string(before == std::string_view::npos ? folder : folder.substr(before + 1)) + "\\";
  return result;
}

void SplitLinkTarget(std::string_view target, std::string& path, std::string& anchors, bool& hasAnchor) {
  const size_t comma = target.find(',');
  hasAnchor = comma != std::string_view::npos;
  path = target.substr(0, comma);
  anchors = hasAnchor ? target.substr(comma + 1) : std::string_view();
}

namespace {

// The index is shared by the whole recursion and counts the nodes passed so far. With A holding B
// and C, the search for C passes A and B and returns 2; the outer levels then hand back the same
// index unchanged.
int PreOrderIndex(const TIndexTreeNode* first, const TIndexTreeNode* wanted, int& index) {
  for (const TIndexTreeNode* node = first; node; node = node->Next) {
    if (node == wanted) return index;
    ++index;
    if (PreOrderIndex(node->FirstChild, wanted, index) >= 0) return index;
  }
  return -1;
}

}  // namespace

int FindAnchorNode(const TIndexTreeNode* first, std::string_view anchors) {
  const TIndexTreeNode* siblings = first;
  const TIndexTreeNode* match = nullptr;
  size_t pos = 0;
  // The bound is inclusive, so an empty anchor path still runs once and looks for a heading with
  // an empty text. Among siblings with equal captions the first one wins.
  while (pos <= anchors.size()) {
    const size_t comma = std::min(anchors.find(',', pos), anchors.size());
    const std::string_view text = anchors.substr(pos, comma - pos);
    match = nullptr;
    for (const TIndexTreeNode* node = siblings; node; node = node->Next)
      if (node->Caption == text) {
        match = node;
        break;
      }
    if (!match) return -1;
    siblings = match->FirstChild;
    pos = comma + 1;
  }
  int index = 0;
  return match ? PreOrderIndex(first, match, index) : -1;
}

bool IsPlainFileName(std::string_view document) {
  return !document.empty() && document.find_first_of("\\/:") == std::string_view::npos &&
         document.find("..") == std::string_view::npos;
}

bool IsArticleLinkName(std::string_view name) {
  const size_t dot = name.rfind('.');
  // A dot followed by a later separator belongs to a folder name, so such a name counts as having
  // no extension.
  if (dot == std::string_view::npos || name.find_first_of("\\/", dot) != std::string_view::npos) return true;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension.empty() || extension == "txt";
}

std::string PdfLocationFragment(const TFormatIndex& page, int32_t article, const std::string& itemKey) {
  if (article >= 0)
    for (const TArticleRect& area : page.Areas)
      if (area.ArticleNo == article) return "zoom=100," + std::to_string(area.Left) + "," + std::to_string(area.Top);
  return itemKey.empty() ? std::string() : "nameddest=" + itemKey;
}

std::string LocalLinkPrefix() { return std::string("http://") + LoopbackHost; }

bool RewritePdfLinks(std::string& buffer, int port, const std::function<int32_t(const std::string&)>& findArticle) {
  if (port == 80) return false;
  const std::string prefix = LocalLinkPrefix();
  bool changed = false;
  size_t pos = buffer.find(prefix);
  while (pos != std::string::npos) {
    const size_t start = pos + prefix.size();
    const size_t close = std::min(buffer.find(')', start), buffer.size());
    std::string path = buffer.substr(start, close - start);
    while (!path.empty() && path.back() == '\0') path.pop_back();
    // Measured after the trailing zero bytes are dropped, so those bytes stay in the buffer behind
    // the new path.
    const size_t oldLength = path.size();
    std::string lead = path.substr(0, 2);
    for (char& c : lead) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!path.empty() && lead != "/a") {
      // The key is looked up without its leading slash. With port 8080 and a key that belongs to
      // article 12, the path becomes ":8080/a/12"; an unknown key keeps its path and just gains
      // the port.
      const int32_t article = findArticle ? findArticle(path.substr(1)) : -1;
      if (article >= 0) path = "/a/" + std::to_string(article);
    }
    const std::string replacement = ":" + std::to_string(port) + path;
    buffer.replace(start, oldLength, replacement);
    changed = true;
    // The search goes on behind the inserted text, so a rewritten link is not met again.
    pos = buffer.find(prefix, start + replacement.size());
  }
  return changed;
}

// ---- Linked items ----

namespace {

// A negative number means that the record has no such link, and gives an empty list.
TIntegerList One(int32_t n) { return n >= 0 ? TIntegerList{n} : TIntegerList{}; }

}  // namespace

TLinkedItems LinkedItemsOf(const TArticleIndex& article) {
  TLinkedItems linked;
  linked[asPicture] = article.RelatedPictures;
  linked[asTable] = article.RelatedTables;
  linked[asAdvert] = One(article.RelatedAdvert);
  linked[asFormat] = article.RelatedFormats;
  return linked;
}

TLinkedItems LinkedItemsOf(const TPictureIndex& picture) {
  TLinkedItems linked;
  linked[asArticle] = One(picture.RelatedArticle);
  linked[asTable] = picture.RelatedTables;
  linked[asAdvert] = One(picture.RelatedAdvert);
  linked[asFormat] = picture.RelatedFormats;
  return linked;
}

TLinkedItems LinkedItemsOf(const TTableIndex& table) {
  TLinkedItems linked;
  linked[asArticle] = One(table.RelatedArticle);
  linked[asPicture] = table.RelatedPictures;
  linked[asAdvert] = One(table.RelatedAdvert);
  linked[asFormat] = table.RelatedFormats;
  return linked;
}

TLinkedItems LinkedItemsOf(const TAdvertIndex& advert) {
  TLinkedItems linked;
  linked[asArticle] = One(advert.RelatedArticle);
  linked[asPicture] = advert.RelatedPictures;
  linked[asTable] = advert.RelatedTables;
  linked[asFormat] = advert.RelatedFormats;
  return linked;
}

TLinkedItems LinkedItemsOf(const TFormatIndex& page) {
  TLinkedItems linked;
  linked[asArticle] = page.RelatedArticles;
  linked[asPicture] = page.RelatedPictures;
  linked[asTable] = page.RelatedTables;
  linked[asAdvert] = page.RelatedAdverts;
  return linked;
}

// The page kind leaves the switch for the last return, which also serves a value outside the
// listed kinds.
TFollowOrder DisplayFollowOrder(TArticleState shown) {
  switch (shown) {
    case asArticle: return {asTable, asFormat, asAdvert, asPicture};
    case asPicture: return {asArticle, asTable, asAdvert, asFormat};
    case asTable: return {asArticle, asAdvert, asPicture, asFormat};
    case asAdvert: return {asTable, asFormat, asArticle, asPicture};
    case asFormat: break;
  }
  return {asArticle, asPicture, asAdvert, asTable};
}

TFollowOrder SelectionFollowOrder(TArticleState selected) {
  switch (selected) {
    case asArticle: return {asAdvert, asTable, asFormat, asPicture};
    case asPicture: return {asArticle, asTable, asAdvert, asFormat};
    case asTable: return {asArticle, asPicture, asAdvert, asFormat};
    case asAdvert: return {asArticle, asTable, asFormat, asPicture};
    case asFormat: break;
  }
  return {asArticle, asPicture, asAdvert, asTable};
}

