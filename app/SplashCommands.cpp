// The front page's command table and the texts its commands carry.
#include "app/SplashCommands.h"

#include "app/UnitMain.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"

#include <cmath>

namespace {

// A decimal number as the edition writes it; a text that is no number gives 0.
int32_t Decimal(const std::string& text) { return RadixToInt(text, 0, ' ', 10); }

// text split at sep; the last piece runs to the end.
std::vector<std::string> Split(const std::string& text, char sep) {
  // Empty pieces are kept, so fields hold their positions: "a;;1" gives "a", "" and "1". An empty
  // text gives one empty piece, so the result has at least one element.
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

int FindCommandWord(const std::vector<std::string>& list, const std::string& word) {
  // Only the word is raised to capitals, so the entries of list must already be in capitals to
  // match.
  const std::string upper = UpperAscii(word);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == upper) return static_cast<int>(i);
  return -1;
}

void DispatchFrontPageCommand(TFrontPageActions& actions, const QString& command, const QString& args) {
  const std::string word = UpperAscii(platform::FromQString(command));
  // The word's index in CommandWords is compared with the fc constants, so both must keep the same
  // order. An unknown word gives -1 and goes to the plug-in.
  switch (FindCommandWord(CommandWords, word)) {
    case fcRead:
    case fcFind:
    case fcIndex: {
      const bool manyEditions = EditionFeatures.Contains(efManyEditions);
      // With many editions the groups to load can come with the command itself, so an empty
      // catalogue is no obstacle yet.
      if (!manyEditions) actions.CheckDataPresent();
      if (manyEditions || actions.DateIndexHasRoot()) {
        actions.OpenReader(FindCommandWord(CommandWords, word), args);
        // OpenReader returns only after the reader has closed; without efReturn the program ends
        // then.
        if (!EditionFeatures.Contains(efReturn)) actions.Exit();
      }
      break;
    }
    case fcHelp:
      if (HelpDataPresent) actions.ShowHelp();
      break;
    case fcQuit:
      actions.Exit();
      break;
    case fcPlay:
      actions.HandlePlayCommand(args);
      break;
    case fcZoom:
      actions.HandleZoomCommand(args);
      break;
    case fcHtml:
      actions.ShowHtml(args);
      break;
    case fcMusic:
      actions.HandleMusicCommand(args);
      break;
    case fcMedia: {
      const int sub = FindCommandWord(MediaSubcommands, platform::FromQString(args));
      if (sub >= 0) actions.HandleMediaCommand(sub);
      break;
    }
    default:
      actions.RunPluginCommand(word, args);
      break;
  }
}

// "a,b;2;1;3,4" gives the path a, b, kind 2, the list page and groups 3 and 4. A field left out or
// empty keeps the default of TReadArgs.
TReadArgs ParseReadArgs(const std::string& args) {
  TReadArgs result;
  const std::vector<std::string> parts = Split(args, ';');
  for (const std::string& element : Split(parts[0], ','))
    if (!element.empty()) result.Path.push_back(element);
  if (parts.size() > 1 && !parts[1].empty()) result.Kind = Decimal(parts[1]);
  if (parts.size() > 2 && !parts[2].empty()) result.ListPage = Decimal(parts[2]) != 0;
  if (parts.size() > 3 && !parts[3].empty()) {
    result.HasGroups = true;
    for (const std::string& id : Split(parts[3], ',')) result.GroupIds.push_back(Decimal(id));
  }
  return result;
}

// Scales the place from the page's reference width to the control's. "800,100,50,320,240,clip.avi"
// on a control 1600 wide has scale 2 and gives left 200, top 100, width 640 and height 480.
bool ReadPlayArgs(const std::string& args, int controlWidth, QRect& bounds, std::string& file) {
  // Finds the comma that ends the numbers; the name is everything after it, so it may contain
  // commas itself.
  const size_t fifth = [&] {
    size_t at = std::string::npos;
    for (int i = 0; i < 5; ++i) {
      at = args.find(',', at == std::string::npos ? 0 : at + 1);
      if (at == std::string::npos) return at;
    }
    return at;
  }();
  if (fifth == std::string::npos) return false;
  const std::vector<std::string> numbers = Split(args.substr(0, fifth), ',');
  const int32_t referenceWidth = Decimal(numbers[0]);
  // A reference width of 0, which a text that is no number also gives, would make the scale a
  // division by zero.
  if (referenceWidth == 0) return false;
  const double scale = static_cast<double>(controlWidth) / referenceWidth;
  // The place is rounded the way the edition's layout was measured: a half goes to the even side.
  auto scaled = [&](int i) { return static_cast<int>(std::nearbyint(Decimal(numbers[i]) * scale)); };
  bounds = QRect(scaled(1), scaled(2), scaled(3), scaled(4));
  file = args.substr(fifth + 1);
  return true;
}

// Splits at the first comma, so a caption cannot contain one but a file name can. Without a comma
// the whole text is the file and the caption is empty.
void ReadZoomArgs(const std::string& args, std::string& caption, std::string& file) {
  const size_t comma = args.find(',');
  caption = comma == std::string::npos ? std::string() : args.substr(0, comma);
  file = comma == std::string::npos ? args : args.substr(comma + 1);
}
