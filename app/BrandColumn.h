#pragma once
// The brand column above the index column and the reader: the edition's mark, its publisher's
// logo over today's date and its advert, each a picture or a movie from the edition's resources,
// the mark and logo linking to their sites.

#include <QObject>

#include <array>

class QLabel;
class QWidget;

class TBrandColumn : public QObject {
  Q_OBJECT

 public:
  enum TBrand { bcMark, bcLogo, bcAdvert };

  // Builds the column, empty, in owner.
  explicit TBrandColumn(QWidget* owner);

  QWidget* pnlAdvertColumn;
  QLabel* lblCurrentDate;
  std::array<QWidget*, 3> BrandControls{};

  void ShowTodaysDate();
  // Makes the controls the edition has resources for; false when it has no advert.
  bool CreateBrandControls();
  // The column as wide as its window, the logo over the date and the advert centred beside the mark.
  void LayOut(int width);
  void ctrlAdvertClick(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateBrandControl(TBrand brand);
  // The logo over the date at the right, the advert between the mark and them, for the column's
  // width as it is now.
  void PlaceControls();

  int advertWidth_ = 0;  // the width the advert was made with: the most it takes
};
