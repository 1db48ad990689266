/*
 * Builds the non-modal setup window: seventeen pages in a tab control, chosen from a list beside
 * it. The fields are bound live to EngineSetupForm, so each edit takes effect at once. Port labels
 * step their value on a click and ask the engine, through Actions, to reopen the port, while
 * compression labels step their counters on release. A tab change moves focus to a keyword list's
 * entry box or to the hidden Blank field. When the window loses activation while visible it saves
 * through Actions, hiding itself on success; closing only hides it and asks for the main window.
 */
#include "engine/config/ui/frmSetup.h"

#include "engine/config/EngineSetupForm.h"
#include "engine/config/ui/ClickableLabel.h"
#include "engine/config/CompressionCounters.h"
#include "engine/config/ui/FieldBinding.h"
#include "engine/config/PortCaptions.h"
#include "engine/config/keywords/ui/KeywordListTab.h"
#include "engine/config/keywords/KeywordLists.h"
#include "engine/config/ui/ScheduleTab.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quellmark::kestrova {

// settings and lists are held by reference and must outlive the dialog; schedule and actions are
// moved in, and compressList is only shown. Qt::Window gives the dialog its own top-level frame
// even with an owner.
frmSetup::frmSetup(EngineSetupForm &settings, KeywordLists &lists, ScheduleEditing schedule,
                   QAbstractItemModel &compressList, Actions actions, QWidget *owner)
    : QDialog(owner, Qt::Window)
    , m_settings(settings)
    , m_lists(lists)
    , m_actions(std::move(actions))
    , SSTab1(new QTabWidget(this))
    , Blank(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Setup"));
    // Non-modal, so the rest of the application stays usable while the setup is open.
    setModal(false);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto *menuBar = new QMenuBar(this);
    QMenu *filemenu = menuBar->addMenu(QStringLiteral("&File"));
    filemenu->setObjectName(QStringLiteral("filemenu"));
    // Exit goes through leave, the same path closeEvent takes.
    QAction *exitmenu = filemenu->addAction(QStringLiteral("E&xit"), this, &frmSetup::leave);
    exitmenu->setObjectName(QStringLiteral("exitmenu"));

    // The order of addTab fixes each page's index, which focusForTab compares with Priority1,
    // System, Compress, Discard and Copies; here Morse is 0, Port 1, Priority 1 is 2 and System
    // 12.
    SSTab1->addTab(buildMorseTab(), QStringLiteral("Morse"));
    SSTab1->addTab(buildPortTab(), QStringLiteral("Port"));
    // n (0 to 9) is both the keyword list number given to buildPriorityTab and the caption number
    // less one.
    for (int n = 0; n < 10; ++n)
        SSTab1->addTab(buildPriorityTab(n), QStringLiteral("Priority %1").arg(n + 1));
    SSTab1->addTab(buildSystemTab(), QStringLiteral("System"));
    SSTab1->addTab(buildCompressTab(compressList), QStringLiteral("Compress"));
    SSTab1->addTab(buildListTab(KeywordLists::DiscardList), QStringLiteral("Discard"));
    SSTab1->addTab(buildListTab(KeywordLists::CopiesList), QStringLiteral("Copies"));
    // ScheduleTab takes the schedule by value; the moved-from parameter is not used after this.
    SSTab1->addTab(new ScheduleTab(std::move(schedule), this), QStringLiteral("Schedule"));

    // Connected before buildPageList adds its own handler, so both run on each page change.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmSetup::focusForTab);
    // Built only after every page is added, so the list copies all seventeen captions.
    buildPageList();

    // Blank only holds the focus: no size, not in the tab chain, nothing to type.
    Blank->setObjectName(QStringLiteral("Blank"));
    Blank->setFocusPolicy(Qt::NoFocus);
    Blank->setReadOnly(true);
    Blank->setFixedSize(0, 0);
    Blank->setFrame(false);

    auto *pages = new QHBoxLayout;
    pages->addWidget(lstPages);
    // The stretch factor gives all spare width to the pages, while the list keeps its fixed width.
    pages->addWidget(SSTab1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(pages);
    layout->addWidget(Blank);
    resize(760, 480);
}

// Seventeen captions do not fit in one row of tabs: they are listed beside the pages
// instead, each whole, and the list and the tab control select the same page.
void frmSetup::buildPageList()
{
    lstPages = new QListWidget(this);
    lstPages->setObjectName(QStringLiteral("lstPages"));
    for (int tab = 0; tab < SSTab1->count(); ++tab)
        lstPages->addItem(SSTab1->tabText(tab));
    lstPages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstPages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is the widest caption plus both frame edges plus 8 pixels, so no caption is cut
    // with the horizontal scroll bar off.
    lstPages->setFixedWidth(lstPages->sizeHintForColumn(0) + 2 * lstPages->frameWidth() + 8);
    // The height fits every row at the first row's height, as the vertical scroll bar is also off.
    lstPages->setMinimumHeight(lstPages->sizeHintForRow(0) * lstPages->count() + 2 * lstPages->frameWidth());
    lstPages->setCurrentRow(SSTab1->currentIndex());
    // With its bar hidden, the tab control is switched only through the list or through
    // setCurrentIndex.
    SSTab1->tabBar()->hide();
    // The two connections keep list and pages in step; setting the row or index already current
    // emits no change, so they do not loop.
    connect(lstPages, &QListWidget::currentRowChanged, SSTab1, &QTabWidget::setCurrentIndex);
    connect(SSTab1, &QTabWidget::currentChanged, lstPages, [this](int tab) { lstPages->setCurrentRow(tab); });
}

QLineEdit *frmSetup::makeText(const QString &field, const QString &setting, const QString &tooltip)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(field);
    edit->setToolTip(tooltip);
    // bindField fills the edit with the current setting at once and keeps both sides equal
    // afterwards.
    bindField(edit, m_settings, setting);
    return edit;
}

QLineEdit *frmSetup::addText(QFormLayout *form, const QString &field, const QString &label, const QString &setting,
                             const QString &tooltip, const QString &unit)
{
    QLineEdit *edit = makeText(field, setting, tooltip);
    // The label goes in the form's left column and the field, or field with unit, in the right.
    form->addRow(label, withUnit(edit, unit));
    return edit;
}

// A field followed by its unit on the same line ("Minutes", "hours."), or the field alone.
QWidget *frmSetup::withUnit(QWidget *field, const QString &unit)
{
    if (unit.isEmpty())
        return field;
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    // Zero margins keep a field with a unit aligned with the plain fields of the same form.
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(field);
    line->addWidget(new QLabel(unit, row));
    line->addStretch();
    return row;
}

void frmSetup::addCheck(QFormLayout *form, const QString &field, const QString &caption, const QString &setting,
                        const QString &tooltip)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(field);
    box->setToolTip(tooltip);
    bindField(box, m_settings, setting);
    // A check box carries its own caption, so it takes a whole form row with no label.
    form->addRow(box);
}

ClickableLabel *frmSetup::addDisplay(QFormLayout *form, const QString &field, const QString &label,
                                     const QString &setting, const QString &tooltip, const QString &unit)
{
    // Same as a readout, but bound so it shows the setting and follows each change of it.
    ClickableLabel *display = addReadout(form, field, label, tooltip, unit);
    bindField(display, m_settings, setting);
    return display;
}

// A label that shows what the engine reports rather than a setting.
ClickableLabel *frmSetup::addReadout(QFormLayout *form, const QString &field, const QString &label,
                                     const QString &tooltip, const QString &unit)
{
    auto *display = new ClickableLabel(this);
    display->setObjectName(field);
    display->setToolTip(tooltip);
    form->addRow(label, withUnit(display, unit));
    return display;
}

// Both labels are plain readouts created in buildMorseTab and are not bound to any setting.
void frmSetup::showIdentification(const QString &minutesLeft, const QString &lastIdentification)
{
    TimeLeft->setText(minutesLeft);
    LastId->setText(lastIdentification);
}

// Until the engine first opens a port the label says that none is.
void frmSetup::showPortMessage(const QString &message)
{
    // An empty message, as given once when the Port tab is built, shows "No Comm Port Enabled".
    lblCommMesg->setText(message.isEmpty() ? QStringLiteral("No Comm Port Enabled") : message);
}

// Each change of a port parameter takes effect at once: the port is opened again.
void frmSetup::stepPortParameter(ClickableLabel *label, const QString &setting,
                                 const std::function<QString(const QString &, Qt::MouseButton)> &next)
{
    // Runs on press rather than release: next gets the stored text and the button, and the result
    // is stored before the port is reopened.
    connect(label, &ClickableLabel::pressed, this, [this, setting, next](Qt::MouseButton button) {
        // Storing the text also updates the label itself through the binding made by addDisplay.
        m_settings.setText(setting, next(m_settings.text(setting), button));
        m_actions.reopenPort();
    });
}

QWidget *frmSetup::buildMorseTab()
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);
    addText(form, QStringLiteral("CWidenty"), QStringLiteral("Morse Identity"), Setting::CWIDText,
            QStringLiteral("FCC assigned call sign."));
    addText(form, QStringLiteral("IDTime"), QStringLiteral("ID Frequency"), Setting::CWIDTime,
            QStringLiteral("Send morse code identification interval in minutes."), QStringLiteral("Minutes"));
    addText(form, QStringLiteral("CWSpeed"), QStringLiteral("Identifier Speed Factor"), Setting::CWSpeed,
            QStringLiteral("Morse code speed factor."));
    TimeLeft = addReadout(form, QStringLiteral("TimeLeft"), QStringLiteral("Time To Next ID"), QString(),
                          QStringLiteral("Minutes"));
    LastId = addReadout(form, QStringLiteral("LastId"), QStringLiteral("Time Of Last ID"));
    return tab;
}

QWidget *frmSetup::buildPortTab()
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);
    // The left button steps the port forward, e.g. 1 to 2 and 8 to 1; any other button steps it
    // back, e.g. 1 to 8.
    stepPortParameter(addDisplay(form, QStringLiteral("lblOutPort"), QStringLiteral("Port"), Setting::ComPort,
                                 QStringLiteral("Click to change port.")),
                      Setting::ComPort, [](const QString &caption, Qt::MouseButton button) {
                          return PortCaptions::nextPort(caption, button == Qt::LeftButton);
                      });
    // The data rate ignores the button: either one moves to the next known rate.
    stepPortParameter(addDisplay(form, QStringLiteral("lblOutBaud"), QStringLiteral("Data Rate"), Setting::ComBaud,
                                 QStringLiteral("Click to change data rate.")),
                      Setting::ComBaud, [](const QString &caption, Qt::MouseButton) { return PortCaptions::nextBaud(caption); });
    // Data bits and parity are only shown and cannot be stepped here.
    addDisplay(form, QStringLiteral("lblOutData"), QStringLiteral("Data Bits"), Setting::ComData);
    addDisplay(form, QStringLiteral("lblOutParity"), QStringLiteral("Parity"), Setting::ComParity);
    stepPortParameter(addDisplay(form, QStringLiteral("lblOutStop"), QStringLiteral("Stop Bits"), Setting::ComStopBit,
                                 QStringLiteral("Click to change the stop bits.")),
                      Setting::ComStopBit,
                      [](const QString &caption, Qt::MouseButton) { return PortCaptions::nextStopBits(caption); });
    // A readout with no label text; showPortMessage sets its text.
    lblCommMesg = addReadout(form, QStringLiteral("lblCommMesg"), QString());
    showPortMessage({});
    form->addRow(buildTransmitCycle());
    addText(form, QStringLiteral("txtTxDelay"), QStringLiteral("Transmitter Delay"), Setting::TxDelay,
            QStringLiteral("Transmitter key-up delay."), QStringLiteral("milliseconds"));
    return tab;
}

// The transmit cycle reads as one sentence with its two fields inside it.
QWidget *frmSetup::buildTransmitCycle()
{
    auto *cycle = new QWidget(this);
    auto *line = new QHBoxLayout(cycle);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new QLabel(QStringLiteral("Transmit for"), cycle));
    line->addWidget(makeText(QStringLiteral("totdown"), Setting::TxUpTime, QStringLiteral("Minutes to transmit.")));
    line->addWidget(new QLabel(QStringLiteral("minutes, pause for"), cycle));
    line->addWidget(makeText(QStringLiteral("totup"), Setting::TxDownTime, QStringLiteral("Seconds to pause.")));
    line->addWidget(new QLabel(QStringLiteral("seconds, then resume transmitting."), cycle));
    line->addStretch();
    return cycle;
}

QWidget *frmSetup::buildListTab(int list)
{
    // The list tab is created without a parent and gets one when added to a page or a form row.
    auto *tab = new KeywordListTab(m_lists, list);
    // m_listTabs lets focusForTab find the tab that belongs to a list number.
    m_listTabs.append(tab);
    return tab;
}

QWidget *frmSetup::buildPriorityTab(int n)
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);
    // Priority page n holds keyword list n, followed by that priority's two check boxes.
    form->addRow(buildListTab(n));
    addCheck(form, QStringLiteral("chkSendComp_%1").arg(n), QStringLiteral("Send Files Compressed"),
             Setting::CompressPri(n), QStringLiteral("Compress files before sending."));
    addCheck(form, QStringLiteral("chkOverWrite_%1").arg(n), QStringLiteral("Overwrite Pending Files"),
             Setting::OverWrite(n), QStringLiteral("Overwrite pending files when a newer file is received."));
    return tab;
}

QWidget *frmSetup::buildSystemTab()
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);
    addText(form, QStringLiteral("Diddle"), QStringLiteral("If all messages have been sent, send"), Setting::FillFile,
            QStringLiteral("Path and file name to send when there is no data to send."));
    addText(form, QStringLiteral("NameAs"), QStringLiteral("by inserting it into:"), Setting::FillFilePriPath,
            QStringLiteral("Priority path and file name to store the fillfile."));
    addText(form, QStringLiteral("txtIngestPath"), QStringLiteral("Ingest Path"), Setting::IngestPath,
            QStringLiteral("Path where the received products are stored."));
    auto *ingestEngine = new QGroupBox(QStringLiteral("Ingest Engine"), tab);
    auto *engines = new QFormLayout(ingestEngine);
    addCheck(engines, QStringLiteral("chkDrumlake"), QStringLiteral("Drumlake Serial"), Setting::Drumlake,
             QStringLiteral("Check to start Drumlake."));
    addCheck(engines, QStringLiteral("chkByteBlaster"), QStringLiteral("Zintar Internet"), Setting::Zintar,
             QStringLiteral("Check to start Zintar."));
    form->addRow(ingestEngine);
    addText(form, QStringLiteral("txtPurgeTime"), QStringLiteral("Purge directories after "), Setting::PurgeTime,
            QStringLiteral("Time to purge directories."), QStringLiteral("hours."));
    txtLogSize = addText(form, QStringLiteral("txtLogSize"), QStringLiteral("Log file size"), Setting::LogSize,
                         QStringLiteral("Log file size in bytes."));
    addCheck(form, QStringLiteral("chkShowErrors"), QStringLiteral("Show Errors"), Setting::ShowErrors,
             QStringLiteral("Check for program to pop-up program errors."));
    addCheck(form, QStringLiteral("chkLogDaily"), QStringLiteral("Daily Log Files"), Setting::LogDaily,
             QStringLiteral("Keep one log file without a size limit."));
    addCheck(form, QStringLiteral("LogIt"), QStringLiteral("Log Sent Blocks"), Setting::LogProgram,
             QStringLiteral("Log sent blocks and identification times."));
    addCheck(form, QStringLiteral("chkUnZipFiles"), QStringLiteral("UnZip Received Files"), Setting::UnZipFiles,
             QStringLiteral("Check to unzip received files."));
    addCheck(form, QStringLiteral("chkPacketHost"), QStringLiteral("Enable Byte Blaster Server Support"),
             Setting::PacketHost, QStringLiteral("Also send every packet to the ByteBlaster server."));
    return tab;
}

QWidget *frmSetup::buildCompressTab(QAbstractItemModel &compressList)
{
    auto *tab = new QWidget;
    auto *form = new QFormLayout(tab);
    auto *awaiting = new QListView(tab);
    awaiting->setObjectName(QStringLiteral("CompressList"));
    awaiting->setModel(&compressList);
    awaiting->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form->addRow(new QLabel(QStringLiteral("Awaiting Compression"), tab));
    form->addRow(awaiting);
    ClickableLabel *fileCount =
        addDisplay(form, QStringLiteral("CompFiles"), QStringLiteral("Do block compression when files accumulated ="),
                   Setting::CompressNbrFiles,
                   QStringLiteral("Compress the files after this number of files have been received."));
    // Steps on release: a left click steps one way and any other button the other, as
    // nextFileCount decides from the bool.
    connect(fileCount, &ClickableLabel::released, this, [this](Qt::MouseButton button) {
        m_settings.setText(Setting::CompressNbrFiles,
                           CompressionCounters::nextFileCount(m_settings.text(Setting::CompressNbrFiles),
                                                              button == Qt::LeftButton));
    });
    ClickableLabel *blockPriority =
        addDisplay(form, QStringLiteral("BlockPriority"), QStringLiteral("Send block compressed files priority = "),
                   Setting::CompressBlockPri, QStringLiteral("Priority queue number to send the compressed files."));
    connect(blockPriority, &ClickableLabel::released, this, [this](Qt::MouseButton button) {
        // Only the left button steps the block priority; other buttons leave it unchanged.
        if (button == Qt::LeftButton)
            m_settings.setText(Setting::CompressBlockPri,
                               CompressionCounters::nextBlockPriority(m_settings.text(Setting::CompressBlockPri)));
    });
    form->addRow(buildListTab(KeywordLists::CompressList));
    return tab;
}

// Tabs with a keyword list put the cursor in its entry box, so the operator can type at once;
// the others park it in Blank, so no field of the previous tab keeps it.
void frmSetup::focusForTab(int index)
{
    int list = -1;
    // Priority pages map to list numbers by their offset from Priority1, e.g. index Priority1 + 3
    // (the "Priority 4" page) gives list 3; other pages leave list at -1.
    if (index >= Priority1 && index < Priority1 + KeywordLists::PriorityListCount)
        list = index - Priority1;
    else if (index == Compress)
        list = KeywordLists::CompressList;
    else if (index == Discard)
        list = KeywordLists::DiscardList;
    else if (index == Copies)
        list = KeywordLists::CopiesList;
    // std::as_const keeps the range loop from detaching the shared QList.
    for (KeywordListTab *tab : std::as_const(m_listTabs)) {
        if (tab->list() == list) {
            tab->focusEntryBox();
            return;
        }
    }
    // Reached when no list tab matches the page, as for Morse, Port, System and Schedule.
    Blank->setFocus(Qt::OtherFocusReason);
}

void frmSetup::leave()
{
    // The main window is asked for before this window hides.
    emit mainWindowWanted();
    hide();
}

void frmSetup::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Only a loss of activation while visible saves; once hide has run, isVisible is false and no
    // save follows.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        saveOnDeactivation();
}

void frmSetup::saveOnDeactivation()
{
    // The refusal message itself takes the activation away: do not save again for it.
    if (m_saving)
        return;
    // m_saving is set only for the duration of save, so an activation change raised inside it
    // returns early.
    m_saving = true;
    const bool saved = m_actions.save();
    m_saving = false;
    // A successful save hides the window, so leaving it is enough to apply and close the setup.
    if (saved) {
        hide();
        return;
    }
    // A failed save brings the System page forward and puts the cursor in the log size field.
    SSTab1->setCurrentIndex(System);
    txtLogSize->setFocus();
}

void frmSetup::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the dialog alive; leave then hides it and asks for the main window.
    event->ignore();
    leave();
}

} // namespace quellmark::kestrova
