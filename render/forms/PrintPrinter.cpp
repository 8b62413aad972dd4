/*
 * Creates the session's printer on first request and never deletes it, reads its page size and
 * resolution afresh on each call, and wraps it for the print engine.
 */
#include "render/forms/PrintPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

QPrinter& ProgramPrinter() {
  static QPrinter* printer = [] {
    auto* made = new QPrinter(QPrinter::HighResolution);
    made->setFullPage(true);
    return made;
  }();
  return *printer;
}

bool PrinterInstalled() { return !QPrinterInfo::availablePrinters().isEmpty(); }

TPrinterPage PrinterPage(QPrinter& printer) {
  TPrinterPage page;
  page.Width = printer.width();
  page.Height = printer.height();
  page.DpiX = printer.logicalDpiX();
  page.DpiY = printer.logicalDpiY();
  return page;
}

// The target keeps a reference to the printer, so the printer must outlive it.
std::unique_ptr<TPrintTarget> PrinterTarget(QPrinter& printer) {
  return std::make_unique<TPagedDeviceTarget>(printer, [&printer](const QString& title) { printer.setDocName(title); });
}
