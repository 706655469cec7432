/*
 * Draws one target's row and turns its buttons into actions on that target. UpdateUI copies what
 * the row shows into a TShown on the calling thread, and Show puts that copy into the widgets on
 * the main thread, so the widgets are not touched from a worker. Clicks pass their action to the
 * runner set by SetActionRunner, or run it directly when there is none. Setup must give the owner
 * before a refresh or a click.
 */
#include "upgrader/frame_update_helper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/text/types.h"
#include "update/download.h"

namespace bovaris {

namespace {

// Sizes are in pixels, not points, to suit the fixed widths and heights of the row. Qt picks a
// substitute where the font family is not installed.
QFont SegoeUI(int aPixels, bool aBold) {
  QFont font("Segoe UI");
  font.setPixelSize(aPixels);
  font.setBold(aBold);
  return font;
}

QWidget* PlainPanel(QWidget* aParent) {
  auto* panel = new QWidget(aParent);
  return panel;
}

}  // namespace

// The name takes the width left over by two fixed columns, 100 pixels for the versions and 220 for
// the status and the buttons. Below them a strip of 15 pixels holds the error text and the
// progress bar.
TfrmUpdateHelper::TfrmUpdateHelper(QWidget* aParent) : QFrame(aParent) {
  setObjectName("frameUpdateHelper");
  resize(627, 60);
  setMinimumHeight(60);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pBorder = new QFrame(this);
  pBorder->setFrameShape(QFrame::Box);
  outer->addWidget(pBorder);
  auto* border = new QVBoxLayout(pBorder);
  border->setContentsMargins(2, 2, 2, 2);
  border->setSpacing(0);

  // Name, versions and buttons.
  QWidget* pLabels = PlainPanel(pBorder);
  auto* labels = new QHBoxLayout(pLabels);
  labels->setContentsMargins(4, 0, 0, 0);
  labelShortFileName = new QLabel(pLabels);
  labelShortFileName->setFont(SegoeUI(16, true));
  labelShortFileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A long name is cut rather than widening the frame.
  labelShortFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  labels->addWidget(labelShortFileName, 1);

  QWidget* pVersions = PlainPanel(pLabels);
  pVersions->setFixedWidth(100);
  auto* versions = new QVBoxLayout(pVersions);
  versions->setContentsMargins(0, 0, 4, 0);
  versions->setSpacing(0);
  // The loop goes over the addresses of the member pointers so that it can fill them. Their order
  // here is the order from top to bottom.
  for (QLabel** label : {&labelLocalVersion, &labelLocalDB_VERSION, &labelServerVersion}) {
    *label = new QLabel(pVersions);
    (*label)->setFont(SegoeUI(11, true));
    (*label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    versions->addWidget(*label);
  }
  versions->addStretch();
  labels->addWidget(pVersions);

  QWidget* pButtons = PlainPanel(pLabels);
  pButtons->setFixedWidth(220);
  auto* buttonsColumn = new QVBoxLayout(pButtons);
  buttonsColumn->setContentsMargins(0, 0, 0, 0);
  buttonsColumn->setSpacing(1);
  labelInfoDownload = new QLabel(pButtons);
  labelInfoDownload->setFont(SegoeUI(11, false));
  labelInfoDownload->setAlignment(Qt::AlignCenter);
  buttonsColumn->addWidget(labelInfoDownload);
  auto* buttonsRow = new QHBoxLayout();
  buttonsRow->setContentsMargins(4, 0, 0, 0);
  buttonsRow->setSpacing(2);
  // The sizes are fixed to fit the column: a margin of 4, three buttons of 70 and two gaps of 2
  // make 218 of its 220 pixels.
  const auto button = [&](const char* caption) {
    auto* b = new QPushButton(caption, pButtons);
    b->setFont(SegoeUI(11, false));
    b->setFixedSize(70, 18);
    buttonsRow->addWidget(b);
    return b;
  };
  btnCheck = button("Check");
  btnDownload = button("Download");
  btnUpdate = button("Update");
  buttonsRow->addStretch();
  buttonsColumn->addLayout(buttonsRow);
  labels->addWidget(pButtons);
  border->addWidget(pLabels, 1);

  // The error and the download's progress.
  QWidget* pBottom = PlainPanel(pBorder);
  pBottom->setFixedHeight(15);
  auto* bottom = new QHBoxLayout(pBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  labelError = new QLabel(pBottom);
  labelError->setFont(SegoeUI(12, true));
  labelError->setStyleSheet("color: red");
  labelError->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Ignored keeps a long error from widening the row. Retaining the size while hidden keeps the
  // label's place, so the bar stays at the right edge.
  QSizePolicy keepPlace(QSizePolicy::Ignored, QSizePolicy::Preferred);
  keepPlace.setRetainSizeWhenHidden(true);
  labelError->setSizePolicy(keepPlace);
  labelError->setVisible(false);
  bottom->addWidget(labelError, 1);
  pbDownload = new QProgressBar(pBottom);
  pbDownload->setFixedWidth(218);
  pbDownload->setTextVisible(false);
  // A first range that shows an empty bar; Show changes it to 0 to 1000 once a total is known.
  pbDownload->setRange(0, 100);
  pbDownload->setValue(0);
  bottom->addWidget(pbDownload);
  border->addWidget(pBottom);

  connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
  connect(btnDownload, &QPushButton::clicked, this, [this] { btnDownloadClick(); });
  connect(btnUpdate, &QPushButton::clicked, this, [this] { btnUpdateClick(); });
}

// The pointer is kept without ownership, so the target must outlive its use here. The first
// refresh is queued and appears when the event loop next runs.
void TfrmUpdateHelper::Setup(TObjectUpdateHelper* aOwner) {
  fOwner = aOwner;
  UpdateUI();
}

void TfrmUpdateHelper::UpdateUI() {
  // Thrown to the caller at once, not from the queued call.
  if (!fOwner) RaiseError("Owner was not supplied!");
  const TObjectUpdateHelper& o = *fOwner;
  TShown shown;
  // Gives a text such as "Aplicatie-Bovaris".
  shown.name = FormatMsg("%s-%s", {o.APP_TYPEOF_STRING(), o.SHORT_NAME_NO_EXE()});
  shown.localVersion = "v.loc:" + o.LOCAL_VERSION();
  shown.localDbVersion = o.LOCAL_DB_VERSION();
  shown.serverVersion = o.IS_VERSION_CHECKED() ? "v.srv:" + o.SERVER_VERSION() : std::string();
  shown.error = o.LAST_ERROR();
  shown.status = o.INFO_STATUS();
  shown.checkEnabled = o.IS_SETUP_COMPLETED();
  shown.inDownload = o.IN_DOWNLOAD();
  // Both buttons are off while the target downloads. Otherwise Download follows the need for a
  // download, and Update needs an update that is due and its file already downloaded.
  shown.downloadEnabled = o.NEED_DOWNLOAD() && !o.IN_DOWNLOAD();
  shown.updateEnabled = o.NEED_UPDATE() && o.IS_FILE_DOWNLOADED() && !o.IN_DOWNLOAD();
  shown.done = o.DOWNLOADED_BYTES();
  shown.total = o.DOWNLOAD_TOTAL();
  // The lambda holds its own copy of the values, so the target may change before it runs. The
  // caller does not wait, and refreshes queued by one thread are shown in their order. With the
  // frame as context, Qt drops calls still pending when the frame is destroyed.
  QMetaObject::invokeMethod(
      this,
      [this, shown] {
        // An exception must not leave through Qt's event loop, so a failed refresh is given up.
        try {
          Show(shown);
        } catch (...) {
        }
      },
      Qt::QueuedConnection);
}

void TfrmUpdateHelper::Show(const TShown& s) {
  labelShortFileName->setText(QString::fromStdString(s.name));
  labelLocalVersion->setText(QString::fromStdString(s.localVersion));
  labelLocalDB_VERSION->setText(QString::fromStdString(s.localDbVersion));
  labelServerVersion->setText(QString::fromStdString(s.serverVersion));
  labelError->setText(QString::fromStdString(s.error));
  labelInfoDownload->setText(QString::fromStdString(s.status));
  btnCheck->setEnabled(s.checkEnabled);
  pbDownload->setEnabled(s.inDownload);
  // The bar follows the bytes received; per mille so that large files fit.
  if (s.total > 0) {
    // The test above avoids a division by zero and leaves the bar as it was while the total is
    // unknown. With 150000 of 300000 bytes the value is 150000 * 1000 / 300000 = 500; a count
    // above the total is cut to it and gives 1000. The product is computed in 64 bits and only the
    // result becomes an int.
    pbDownload->setRange(0, 1000);
    pbDownload->setValue(static_cast<int>(std::min<std::int64_t>(s.done, s.total) * 1000 / s.total));
  }
  btnDownload->setEnabled(s.downloadEnabled);
  btnUpdate->setEnabled(s.updateEnabled);
}

// Reads the version file anew for this one target and does not use the text kept by the manager.
// The fetch is inside the action, so the network wait falls on the runner's thread.
void TfrmUpdateHelper::btnCheckClick() {
  TObjectUpdateHelper* owner = fOwner;
  const auto action = [owner] { owner->CheckVersion(GetUrlAsString(GetVersionFileUrl())); };
  fRunAction ? fRunAction(action) : action();
}

void TfrmUpdateHelper::btnDownloadClick() {
  TObjectUpdateHelper* owner = fOwner;
  // The action holds the target's pointer, not the frame, so no widget is reached from the worker.
  const auto action = [owner] { owner->DownloadUpdate(); };
  fRunAction ? fRunAction(action) : action();
}

// The window's runner passes no follow-up for a frame's action, so success opens no message box;
// an error still reaches the window's handler.
void TfrmUpdateHelper::btnUpdateClick() {
  TObjectUpdateHelper* owner = fOwner;
  const auto action = [owner] { owner->DoUpdate(); };
  fRunAction ? fRunAction(action) : action();
}

}  // namespace bovaris
