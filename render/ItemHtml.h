#pragma once
// An item as an HTML 4.01 page: its summary block and its three content section lists, with a style
// sheet built from the display settings, and with its pictures, table images, page files and
// self-made characters written as files beside the page. The batch save-as job and the main
// window's save-as command write whole pages (OpenHtmlPage, ItemToHtml for each item,
// CloseHtmlPage, then SaveTextLines of render/OutputFiles.h); the web-site generator and the formatted-text export use the
// element writers directly.
//
// Everything written is GBK; the page declares charset gb2312. Every text that comes from a data
// group is escaped for HTML. Nothing is shown to the user: failures are results.
//
// The files of a page lie in its files folder, the page's path with the extension ".FILES":
//
//   PAGE.FILES\BackPict.bmp                 the background picture of the settings
//   PAGE.FILES\Fonts\GGGGGGGG\NNNNNN.bmp    self-made characters (JPEG data under a .bmp name)
//   PAGE.FILES\Picture\GGGGGGGG\NNNNNN.jpg  pictures
//   PAGE.FILES\Table\GGGGGGGG\NNNNNN.jpg    ruled tables drawn as pictures
//   PAGE.FILES\Format\GGGGGGGG\NNNNNN.jpg   page images, and the page files of page-image regions
//
// GGGGGGGG is the data group's id in eight hexadecimal digits, NNNNNN the item or character number
// in six (or what the page's namer gives). Pages name their files relative to the page with "/"; on
// disk "\" is a folder separator. An image already on disk is never written again, so one files
// folder serves every page and item that shows it, and writing the same pages again leaves every
// unchanged file as it was. A file there already but empty or cut short is written again.
//
// Pictures, tables and self-made characters are read through the calling thread's current data
// group: the item's group must be current (SetCurrentGroup) before ItemToHtml and the element
// writers.
// The settings followed are the calling thread's (DisplaySettings): a job's worker writes with the
// copy its job took.

#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureSettings.h"
#include "render/OutputFiles.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

class TDataServer;

// Gives the base name of a self-made character, picture, page-image or table image file from its
// number and a folder delimiter (always "\"); the name may hold that delimiter to make folders.
// The web-site generator gives its pages one.
using THtmlFileNamer = std::function<void(int32_t number, char delimiter, std::string& name)>;

// The fixed names that classes and attributes are made of: sections (prologue, body, epilogue),
// alignment codes 0 to 2, class groups and catalogue levels (0 body text, 1 caption text, 2 to 5
// the four catalogue levels), and sub-title styles 0 to 5.
inline constexpr const char* kHtmlSectionNames[3] = {"Prog", "Text", "Post"};
inline constexpr const char* kHtmlAlignNames[3] = {"right", "center", "left"};
inline constexpr const char* kHtmlGroupNames[6] = {"Content", "Notes",   "YiMuLu",
                                                   "ErMuLu",  "SanMuLu", "SiMuLu"};
inline constexpr const char* kHtmlSubtitleNames[6] = {"ZiYinTi", "ZiFuTi",  "YiZiTi",
                                                      "ErZiTi",  "SanZiTi", "SiZiTi"};

// How a page names one of its files (a prefix + name): every "\" turned into "/", escaped for an
// attribute value.
std::string HtmlReference(const std::string& relativeName);

// A font with the code byte that goes with it in the settings: 0 right, 1 centre, 2 left; 3 and
// above an indent of code - 2 non-breaking spaces.
struct TStyleRecord {
  TFontRecord Font;
  uint8_t Code = AlignLeft;
};

// Where the element writers put a page's files: each file is written at Folder + prefix + name and
// referenced from the page as prefix + name with every "\" turned into "/".
struct THtmlFiles {
  std::string Folder;   // the page's folder, with a trailing separator
  std::string Fonts;    // prefixes, each ending in "\"
  std::string Picture;
  std::string Table;
  std::string Format;
  THtmlFileNamer Namer = {};  // empty: six upper-case hexadecimal digits
  // Told of each file that could not be written (prefix + name); the element then goes without it.
  std::function<void(const std::string& name)> OnWriteFailed = {};
  // Self-made characters (prefix + name) found or written whole already, shared by the copies: a
  // character used again is not looked up on disk again.
  std::shared_ptr<std::unordered_set<std::string>> GlyphsThere = std::make_shared<std::unordered_set<std::string>>();

  // The base name of a file by its number.
  std::string BaseName(int32_t number) const;
  void WriteFailed(const std::string& name) const;
};

// The files of the page `pageFileName` for the calling thread's current data group.
THtmlFiles HtmlPageFiles(const std::string& pageFileName);

// The page's files folder: its path with the extension changed to ".FILES".
std::string HtmlFilesFolder(const std::string& pageFileName);

// Clears lines, creates the files folder and writes the head of the page with the style sheet of
// the kind, up to the body's opening tag. An empty title gives ProductTitle. With FillWithPicture
// and a background picture, the picture is saved once into the files folder as BackPict.bmp and
// becomes the body's background; otherwise the body takes BackColor. False when the files folder
// or the background picture cannot be written (lines then stay empty).
bool OpenHtmlPage(const std::string& pageFileName, const std::string& title, TArticleState kind,
                  TTextStrList& lines);

// Appends one item: the summary values that the settings show for the kind (ListItems, in that
// order; a table of names and values with ShowItemNames, else one division per value), then, when
// sections are given, a blank paragraph and every item of the prologue, the body and the epilogue.
bool ItemToHtml(const std::string& pageFileName, const TGaiYaoSections& values,
                const TContentSections* sections, TArticleState kind, TTextStrList& lines);

// Appends the closing body and html tags.
bool CloseHtmlPage(TTextStrList& lines);

// The style sheet of a kind: "Body", the item names, each summary item the kind can show, the
// catalogue, table, paragraph and sub-title classes of every section and class group (not for page
// images), the two table classes, "Match" and "Radication"; one rule per line, each line after the
// first preceded by `indent` blanks.
void BuildStyleSheet(TArticleState kind, int indent, std::string& text);

// One CSS rule for the selector from a settings font. Colours are written as the stored format
// has them: six hexadecimal digits RRGGBB in double quotes, without "#".
void FontToCssRule(const std::string& selector, const TFontRecord& font, std::string& text);

// One paragraph with its marks and its search hits (in "Match" labels). Without a style the text
// alone; with one a division of the class (when given) aligned or indented by the style's code, at
// `indent` blanks. A paragraph holding fractions becomes a table of three rows instead. Self-made
// characters are written as images once into the files' folder + Fonts. An empty paragraph gives
// nothing.
void ParagraphToHtml(const TParagraphSection& paragraph, const THtmlFiles& files, const std::string& className,
                     int indent, const TStyleRecord* style, std::string& text);

// Class groups of SectionItemToHtml: body text, and text inside captions.
inline constexpr int kHtmlContentGroup = 0;
inline constexpr int kHtmlNotesGroup = 1;

// One section item of section 0 (prologue), 1 (body) or 2 (epilogue) in a class group, its element
// at `indent` blanks and its nested elements deeper, lines joined by CRLF. Kinds without an HTML
// form (blank items of a failed load, unknown kinds) give nothing.
void SectionItemToHtml(const THtmlFiles& files, const TSectionItem& item, int section, int classGroup,
                       int indent, std::string& text);

// Saves a picture as a JPEG file (libjpeg's default settings), creating its folder; the file is
// replaced atomically, unless it holds the same bytes already (`how` Replace: not looked at, the
// caller having found it missing or cut short). False for a null picture or when the file cannot
// be written.
bool SaveAsJpeg(const QImage& graphic, const std::string& fileName, TOutputWrite how = TOutputWrite::IfChanged);

// What became of a stored picture saved as a JPEG file.
enum class TJpegSave { Saved, NoPicture, WriteFailed };

// Whether stored bytes are a JPEG that can be written out as it is: its start marker, its end
// marker within the last few bytes (as OutputFileComplete looks for it) and a header that gives
// a size. The pixels are not decoded.
bool IsWholeJpeg(std::string_view bytes);

// Saves a stored picture as a JPEG file the way SaveAsJpeg does. Stored bytes that are a whole
// JPEG are written as they are: nothing is lost to a second encoding, and no time spent on one.
// Any other bytes are decoded by `decode` and encoded again; NoPicture when that gives no picture.
TJpegSave SaveStoredJpeg(const TByteList& stored, const std::function<bool(QImage&)>& decode,
                         const std::string& fileName, TOutputWrite how = TOutputWrite::IfChanged);

// Picture n (page image n with pageImage) of the reader saved so.
TJpegSave SaveStoredPicture(TDataServer& reader, bool pageImage, int32_t n, const std::string& fileName,
                            TOutputWrite how = TOutputWrite::IfChanged);

// The text with every byte equal to oldChar replaced by newChar, byte by byte.
void ReplaceChar(const std::string& text, char oldChar, char newChar, std::string& result);
