#pragma once
// The commands on the item the window shows: printing, previewing and saving it (on the list page
// the batch commands over the ticked rows), the dialogs that reading pauses for (help, about), and
// returning to the front page. Saving and printing go through ShownItemOutput; this unit decides
// what is shown and asks the user.

#include <QObject>

#include <functional>
#include <string>

class TfrmMain;
class TTORVAViewor;

class TShownItemCommands : public QObject {
 public:
  explicit TShownItemCommands(TfrmMain& window);

  // What the reader area shows, as the commands tell it apart.
  enum TShownPage { spList, spReader, spPageImage, spPagePdf, spNone };
  TShownPage ShownPage() const;

  void btnPrintClick();
  void miPreviewClick();
  void btnSaveAsClick();
  void miHelpAboutClick();
  void miHelpTopicClick();
  void btnExitClick();

  // Whether a printer is installed; tests put a printer of their own in place.
  std::function<bool()> PrinterPresent;

 private:
  // The viewer of the kind shown (none on the list page or before it has one).
  TTORVAViewor* ShownViewer() const;
  // Prints, or previews and then prints, the item of the viewer; the caller pauses its reading.
  void PrintViewerItem(TTORVAViewor& viewer, bool preview);
  // The page PDF of the work folder, after the print dialog.
  void PrintPdfPage();
  void SaveViewerItem(TTORVAViewor& viewer, uint32_t types);
  void SavePdfPage();
  // Runs a dialog with the auto-reading of the current kind paused.
  void WithReadingPaused(const std::function<void()>& dialog);

  TfrmMain& Window;
};

// Makes the window's shown-item commands and connects them to its menus and buttons.
void InstallShownItemCommands(TfrmMain& window);
