#pragma once
// The program's printer: one QPrinter for the whole session (its set-up, paper and orientation
// stay between jobs), printing on the full page so that the margins of the print settings are the
// only ones, and a print target over it for the print engine.

#include "render/PrintEngine.h"

#include <memory>

class QPrinter;

// The printer every print goes to; made on first use, on the interface thread.
QPrinter& ProgramPrinter();

// True when the system has a printer installed.
bool PrinterInstalled();

// The page of a printer as the print settings use it: its size in device pixels and the device's
// pixels per inch across and down.
struct TPrinterPage {
  int Width = 0;
  int Height = 0;
  int DpiX = 96;
  int DpiY = 96;
  bool Landscape() const { return Width > Height; }
};
TPrinterPage PrinterPage(QPrinter& printer);

// A print target over a printer; the job title becomes the printer's document name.
std::unique_ptr<TPrintTarget> PrinterTarget(QPrinter& printer);
