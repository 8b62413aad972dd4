/*
 * Builds an HTML page as a list of lines and writes the image files that go with it. OpenHtmlPage
 * must come first, as it clears the lines and creates the files folder; ItemToHtml may then append
 * several items before CloseHtmlPage ends the page. File locations are worked out anew from the
 * page's path and the current group's id, so calls for one page agree as long as they get the same
 * path. Stored pictures take one of two routes to disk: bytes that already form a JPEG are written
 * unchanged, others are decoded and encoded through libjpeg.
 */
#include "render/ItemHtml.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "foundation/FileFormats.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "render/DisplaySettings.h"
#include "render/HtmlText.h"
#include "render/OutputFiles.h"

#include <QBuffer>
#include <QImageReader>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace {

// The folder part of a path with its trailing separator, and the name after it.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  // A plain search for "\" would not do: the second byte of a GBK character can have the same
  // code, 0x5C.
  std::pair<std::string, std::string> parts;
  SplitGbkPath(path, parts.first, parts.second);
  return parts;
}

// Expects a name without its folder, or a dot in a folder name could be taken for the extension.
// "PAGE.HTM" and "PAGE" both give "PAGE.FILES", while "A.B.HTM" gives "A.B.FILES".
std::string WithFilesExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".FILES";
}

std::string GroupIdText() {
  const TDataServer* reader = CurrentDataServer();
  // Without a current group the id is -1, which as an unsigned number fills all eight digits with
  // F; an id of 26 gives 0000001A.
  const int32_t id = reader ? reader->Header.GroupId : -1;
  return CardinalToRadix(static_cast<uint32_t>(id), 8, '0', 16);
}

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back to the
// encoder, which then gives up.
struct TJpegError {
  // Must stay the first member: libjpeg holds a pointer to it, and JumpOnJpegError casts that
  // pointer back to the whole structure to reach Jump.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

[[noreturn]] void JumpOnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
}

// Expects Format_RGB888, three bytes per pixel in the order R, G, B, as it hands the image's rows
// straight to libjpeg.
bool EncodeJpeg(const QImage& rgb, std::string& bytes) {
  jpeg_compress_struct info{};
  TJpegError error{};
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JumpOnJpegError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Set before the first libjpeg call that can fail, or error_exit would have nowhere to jump. As
  // info starts zeroed, destroying it is allowed even when creating it failed.
  if (setjmp(error.Jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  // Starting from a null buffer, libjpeg allocates the memory itself and leaves it to the caller,
  // which is why both ways out call free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(rgb.width());
  info.image_height = JDIMENSION(rgb.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs the colour space set above, since the defaults are chosen from it.
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which ends the loop. Rows are fetched one at a
  // time because QImage pads each to a multiple of four bytes: five pixels take 15 bytes in a row
  // of 16.
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  // Writes out what is still pending and settles buffer and size, so the bytes can be copied only
  // after it.
  jpeg_finish_compress(&info);
  bytes.assign(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return true;
}

// The background picture saved once into the files folder; its file name there, or empty when the
// settings ask for none. False when it cannot be written.
bool SaveBackground(const std::string& filesFolder, std::string& name) {
  // An empty name with a true result means a page without a background picture, which is no
  // failure.
  name.clear();
  const auto& picture = DisplaySettings().BackPicture;
  if (!DisplaySettings().FillWithPicture || !picture || picture->isNull()) return true;
  // Pictures in the settings are held as plain bitmaps.
  const TFileFormatInfo* row = FileFormats().FindByClassName(GraphicClassName(gcBitmap));
  if (!row) return true;
  const std::string file = "BackPict." + row->Extension;
  const std::string path = AddPathDelimiter(filesFolder) + file;
  if (!OutputFileExists(path)) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is encoded in memory first, so a failed encoding never touches the file on disk.
    if (!buffer.open(QIODevice::WriteOnly) || !picture->save(&buffer, QImageFormatOf(gcBitmap)) ||
        !WriteOutputFile(path, std::string_view(bytes.constData(), size_t(bytes.size())), TOutputWrite::Replace))
      return false;
  }
  name = file;
  return true;
}

const std::string& Generator() {
  static const std::string text = platform::Gbk("北京岱栎泓卷阅藏系统 TORVA 2005");
  return text;
}

// Converted once, on the first call, because the page's lines are GBK bytes.
const std::string& NameColon() {
  static const std::string text = platform::Gbk("：");
  return text;
}

void SummaryToHtml(const THtmlFiles& files, const TGaiYaoSections& values, TArticleState kind,
                   TTextStrList& lines) {
  const bool names = DisplaySettings().ShowItemNames[kind] != 0;
  if (names) lines.push_back("    <table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
  std::string text;
  for (const uint8_t row : DisplaySettings().ListItems[kind]) {
    // Rows count from 1. The range check guards the lookups below, which differ: values and the
    // settings' fonts use row - 1, SummaryItemTable uses row itself.
    if (row < 1 || row > IndexedItemCount || !FieldAvailable(kind, row, nullptr)) continue;
    const TParagraphSections& list = values[row - 1];
    if (list.empty()) continue;
    const std::string& key = SummaryItemTable[row].Key;
    if (!names) {
      // Without names each value becomes a division of its own, carrying its font and alignment.
      // In the table form the cell carries the class instead, so the paragraphs there are written
      // without one.
      const TStyleRecord style{DisplaySettings().ItemFonts[kind][row - 1], DisplaySettings().ItemAligns[kind][row - 1]};
      for (const TParagraphSection& value : list) {
        ParagraphToHtml(value, files, key, 4, &style, text);
        lines.push_back(std::move(text));
      }
      continue;
    }
    lines.push_back("      <tr align=\"left\" valign=\"top\">");
    lines.push_back("        <td class=\"GYItemName\" nowrap>" + HtmlText(SummaryItemCaption(row, kind)) +
                    NameColon() + "</td>");
    lines.push_back("        <td class=\"" + key + "\">");
    for (size_t i = 0; i < list.size(); ++i) {
      ParagraphToHtml(list[i], files, "", 10, nullptr, text);
      // The break separates values and is left off after the last: three values get two breaks.
      lines.push_back(std::string(10, ' ') + text + (i + 1 < list.size() ? "<br>" : ""));
    }
    lines.push_back("        </td>");
    lines.push_back("      </tr>");
  }
  if (names) lines.push_back("    </table>");
}

}  // namespace

void THtmlFiles::WriteFailed(const std::string& name) const {
  if (OnWriteFailed) OnWriteFailed(name);
}

std::string THtmlFiles::BaseName(int32_t number) const {
  std::string name;
  if (Namer) {
    // A namer replaces the number format altogether, and its name may contain folders.
    Namer(number, '\\', name);
    return name;
  }
  // Six digits are the minimum: 26 gives 00001A, and a number above FFFFFF takes more.
  return FormatString("%.6X", {int64_t{number}});
}

std::string HtmlReference(const std::string& relativeName) {
  std::string name;
  ReplaceChar(relativeName, '\\', '/', name);
  return HtmlText(name);
}

std::string HtmlFilesFolder(const std::string& pageFileName) {
  const auto [folder, name] = SplitPath(pageFileName);
  return folder + WithFilesExtension(name);
}

THtmlFiles HtmlPageFiles(const std::string& pageFileName) {
  const auto [folder, name] = SplitPath(pageFileName);
  const std::string prefix = WithFilesExtension(name) + "\\";
  const std::string group = GroupIdText() + "\\";
  // The order must match the fields of THtmlFiles; all five are strings, so a swap would compile
  // unnoticed. For "C:\Out\A.htm" and group 26, Folder is "C:\Out\" and Picture is
  // "A.FILES\Picture\0000001A\".
  return THtmlFiles{folder, prefix + "Fonts\\" + group, prefix + "Picture\\" + group,
                    prefix + "Table\\" + group, prefix + "Format\\" + group};
}

bool OpenHtmlPage(const std::string& pageFileName, const std::string& title, TArticleState kind,
                  TTextStrList& lines) {
  lines.clear();
  try {
    const std::string filesFolder = HtmlFilesFolder(pageFileName);
    std::string background;
    // The folder has to exist before the background is saved into it. Nothing has been added to
    // lines yet, so this failure leaves them empty.
    if (!platform::MakeFolders(QString::fromStdString(platform::GbkPathToLocal(filesFolder))) ||
        !SaveBackground(filesFolder, background))
      return false;
    std::string styles;
    // The indent of 8 applies from the second rule on; the first gets its blanks where the sheet
    // is put into the page.
    BuildStyleSheet(kind, 8, styles);
    lines = {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
             "<html>",
             "  <head>",
             "    <title>" + HtmlText(title.empty() ? ProductTitle : title) + "</title>",
             "    <meta name=\"GENERATOR\" content=\"" + Generator() + "\">",
             "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
             "    <style type=\"text/css\">",
             "      <!--",
             std::string(8, ' ') + styles,
             "      -->",
             "    </style>",
             "  </head>"};
    // A background is named only when its file is there: with no picture in the settings the
    // page keeps the background colour.
    if (!background.empty())
      lines.push_back("  <body background=\"" +
                      HtmlReference(SplitPath(filesFolder).second + "\\" + background) +
                      "\" bgproperties=\"fixed\">");
    else
      lines.push_back("  <body bgcolor=\"" + ColorToHex(uint32_t(DisplaySettings().BackColor)) +
                      "\" bgproperties=\"fixed\">");
    return true;
  } catch (...) {
    // The head may be half built by now, and a caller must not find part of a page.
    lines.clear();
    return false;
  }
}

bool ItemToHtml(const std::string& pageFileName, const TGaiYaoSections& values,
                const TContentSections* sections, TArticleState kind, TTextStrList& lines) {
  try {
    const THtmlFiles files = HtmlPageFiles(pageFileName);
    SummaryToHtml(files, values, kind, lines);
    if (sections) {
      lines.push_back("    <p>&nbsp;</p>");
      std::string text;
      for (int s = 0; s < SectionCount; ++s)
        for (const TSectionItem& item : (*sections)[s]) {
          SectionItemToHtml(files, item, s, kHtmlContentGroup, 4, text);
          // A kind without an HTML form gives empty text, which would otherwise leave a blank line
          // in the page.
          if (!text.empty()) lines.push_back(std::move(text));
        }
    }
    return true;
  } catch (...) {
    // Lines appended before the exception stay in the list, unlike in OpenHtmlPage, so after false
    // the page is incomplete.
    return false;
  }
}

bool CloseHtmlPage(TTextStrList& lines) {
  try {
    lines.push_back("  </body>");
    lines.push_back("</html>");
    return true;
  } catch (...) {
    return false;
  }
}

bool SaveAsJpeg(const QImage& graphic, const std::string& fileName, TOutputWrite how) {
  if (graphic.isNull()) return false;
  // Brings any source format to the layout EncodeJpeg reads; the result is null if the conversion
  // fails, which is tested below.
  const QImage rgb = graphic.convertToFormat(QImage::Format_RGB888);
  std::string bytes;
  return !rgb.isNull() && EncodeJpeg(rgb, bytes) && WriteOutputFile(fileName, bytes, how);
}

bool IsWholeJpeg(std::string_view bytes) {
  // The end marker may be followed by a little padding, as OutputFileComplete allows.
  constexpr size_t kTail = 32;
  // Four bytes are the least that hold a start and an end marker, and they keep the subtraction of
  // 2 below from wrapping around.
  if (bytes.size() < 4 || !bytes.starts_with("\xFF\xD8\xFF")) return false;
  // The first two bytes stay out of the search: 20 bytes give a tail of 18, and 1000 bytes one of
  // 32.
  const std::string_view tail = bytes.substr(bytes.size() - std::min(bytes.size() - 2, kTail));
  if (tail.find("\xFF\xD9") == std::string_view::npos) return false;
  // fromRawData does not copy, so bytes must outlive the buffer and the reader, as it does within
  // this call.
  QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&buffer, "jpeg");
  const QSize size = reader.size();
  return reader.canRead() && size.isValid() && !size.isEmpty();
}

TJpegSave SaveStoredJpeg(const TByteList& stored, const std::function<bool(QImage&)>& decode,
                         const std::string& fileName, TOutputWrite how) {
  const std::string_view bytes(reinterpret_cast<const char*>(stored.data()), stored.size());
  // When a whole JPEG cannot be written the answer is WriteFailed at once; decoding it would not
  // help.
  if (IsWholeJpeg(bytes)) return WriteOutputFile(fileName, bytes, how) ? TJpegSave::Saved : TJpegSave::WriteFailed;
  QImage image;
  if (!decode(image) || image.isNull()) return TJpegSave::NoPicture;
  // WriteFailed also covers a picture that was decoded but could not be encoded.
  return SaveAsJpeg(image, fileName, how) ? TJpegSave::Saved : TJpegSave::WriteFailed;
}

TJpegSave SaveStoredPicture(TDataServer& reader, bool pageImage, int32_t n, const std::string& fileName,
                            TOutputWrite how) {
  TByteList stored;
  // A failed read may leave partial bytes. Cleared, they fail the JPEG test, and the reader's own
  // decoding is tried instead.
  if (!(pageImage ? reader.GetFormatData(n, stored) : reader.GetPictureData(n, stored))) stored.clear();
  return SaveStoredJpeg(
      stored,
      [&](QImage& image) { return pageImage ? reader.GetFormatImage(n, image) : reader.GetPictureImage(n, image); },
      fileName, how);
}

void ReplaceChar(const std::string& text, char oldChar, char newChar, std::string& result) {
  // Copying first and replacing in the copy lets a caller pass the same string as text and result.
  result = text;
  std::replace(result.begin(), result.end(), oldChar, newChar);
}
