/*
 * Reads fortune files into GBK passages. Each raw line is stripped of colour codes, decoded from
 * UTF-8 and filtered, then tried as the title, as the author and last as a line of text. A line of
 * just "%" closes a passage. A passage without text lines is dropped, so users of the result may
 * rely on Lines holding at least one entry.
 */
#include "tools/SampleText.h"

#include "platform/GbkText.h"

#include <QList>
#include <QString>

#include <fstream>
#include <cctype>

namespace samples {
namespace {

// Removes terminal colour sequences (ESC [ ... letter).
std::string StripEscapes(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1B' && i + 1 < line.size() && line[i + 1] == '[') {
      i += 2;
      while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
      // Here i stands on the closing letter and the loop's ++i steps over it; a sequence without a
      // letter swallows the rest of the line.
      continue;
    }
    out += line[i];
  }
  return out;
}

bool HasChinese(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
  return false;
}

bool HasBoxDrawing(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() >= 0x2500 && c.unicode() <= 0x257F) return true;
  return false;
}

// GBK of a line, dropping the characters that GBK lacks.
std::string ToGbkDropping(const QString& text) {
  if (auto whole = platform::EncodeGbk(text)) return *whole;
  std::string out;
  for (const char32_t c : text.toUcs4())
    if (auto one = platform::EncodeGbk(QString::fromUcs4(&c, 1))) out += *one;
  return out;
}

// "《title》" anywhere in a short line gives the title.
bool TakeTitle(const QString& line, TPassage& passage) {
  const int open = line.indexOf(QChar(0x300A));
  const int close = line.indexOf(QChar(0x300B), open + 1);
  // indexOf gives -1 for a mark it does not find, so the second test rejects a missing closing
  // mark as well as an empty title.
  if (open < 0 || close <= open + 1 || line.size() > 40) return false;
  passage.Title = ToGbkDropping(line.mid(open + 1, close - open - 1));
  return true;
}

// "作者：name", "作者:name" or "-- name" gives the author.
bool TakeAuthor(const QString& line, TPassage& passage) {
  QString name;
  if (line.startsWith(QString::fromUtf8("作者"))) {
    name = line.mid(2);
    if (name.startsWith(QChar(0xFF1A)) || name.startsWith(':')) name = name.mid(1);
    const int paren = name.indexOf(QChar(0xFF08));
    if (paren > 0) name = name.left(paren);
  } else if (line.startsWith("--")) {
    name = line.mid(2).trimmed();
    const int open = name.indexOf(QChar(0x300A));
    if (open > 0) name = name.left(open);
  } else {
    return false;
  }
  name = name.trimmed();
  // A refused name leaves the line to ParseFile, which goes on to keep it as text.
  if (name.isEmpty() || name.size() > 16) return false;
  passage.Author = ToGbkDropping(name);
  return true;
}

void ParseFile(const std::string& path, std::vector<TPassage>& passages) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  TPassage passage;
  const auto finish = [&] {
    if (!passage.Lines.empty()) passages.push_back(std::move(passage));
    passage = TPassage();
  };
  std::string raw;
  while (std::getline(in, raw)) {
    if (raw == "%") {
      finish();
      continue;
    }
    const QString line = QString::fromUtf8(StripEscapes(raw)).trimmed();
    if (!HasChinese(line) || HasBoxDrawing(line)) continue;
    // Tried only before the first text line, so a title quoted later in the passage stays in the
    // text.
    if (passage.Lines.empty() && passage.Title.empty() && TakeTitle(line, passage)) continue;
    if (passage.Author.empty() && TakeAuthor(line, passage)) continue;
    std::string gbk = ToGbkDropping(line);
    if (!gbk.empty()) passage.Lines.push_back(std::move(gbk));
  }
  // The last passage may have no "%" after it; if it had one, passage is empty again and nothing
  // is added.
  finish();
}

}  // namespace

std::vector<std::string> FortuneFolders() {
  return {"/usr/share/games/fortunes/zh", "/usr/share/games/fortunes"};
}

std::vector<TPassage> LoadFortunePassages(const std::string& folder) {
  std::vector<TPassage> passages;
  for (const char* name : {"chinese", "tang300", "song100"}) {
    // The .u8 file is preferred; when neither file can be opened, ParseFile returns without adding
    // anything.
    std::ifstream probe(folder + "/" + name + ".u8");
    ParseFile(folder + "/" + name + (probe ? ".u8" : ""), passages);
  }
  return passages;
}

std::vector<TPassage> LoadFortunePassages() {
  for (const auto& folder : FortuneFolders()) {
    auto passages = LoadFortunePassages(folder);
    if (!passages.empty()) return passages;
  }
  return {};
}

}  // namespace samples
