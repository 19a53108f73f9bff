/*
 * Runs the worksheet window. FormCreate must run before the window is used: it sets the captions
 * and WorksheetSettings, which decide which entries are shown, read and focused, and it restores
 * entries from the data file. Showing the window centres it once and queues the focus placement.
 * Key and change handlers limit what reaches the entries and the note. cmdComputeClick reads the
 * processed entries in order, saves all eight texts, computes, and emits reportReady; the clear
 * command empties the fields and deletes the data file.
 */
#include "worksheet/worksheet_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>

#include "dialogs/entry_dialogs.h"
#include "dialogs/entry_key_dialogs.h"
#include "dialogs/exit_confirmation.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform_qt/qt_note_field.h"
#include "platform_qt/qt_text_filter.h"
#include "platform_qt/qt_window_decoration.h"
#include "platform_qt/qt_window_placement.h"
#include "ui/user_interface.h"
#include "rules/data_file.h"
#include "rules/description.h"
#include "rules/entry_captions.h"
#include "rules/entry_keys.h"
#include "rules/entry_rules.h"
#include "rules/program_strings.h"
#include "stats/discrepancy.h"
#include "worksheet/worksheet_settings.h"

namespace {

// The note's limit, counted as the stored text counts it: a line break is CR LF.
constexpr int NoteMaxLength = 250;
// Above this many characters the description needs its vertical scroll bar.
constexpr int DescriptionScrollThreshold = 550;

} // namespace

// The flags give a title bar with system menu, minimise and close buttons, and no maximise button.
TfrmTemplate::TfrmTemplate(std::function<std::string()> dataFilePath, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      dataFilePath_(std::move(dataFilePath))
{
    BuildControls();
}

std::array<QLineEdit*, 8> TfrmTemplate::Entries() const
{
    return {txtInput1, txtInput2, txtInput3, txtInput4, txtInput5, txtInput6, txtInput7, txtinput8};
}

std::array<QLabel*, 8> TfrmTemplate::Labels() const
{
    return {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8};
}

void TfrmTemplate::FormCreate()
{
    // The fields start empty, so any entry the data file does not restore stays blank.
    memoComments->clear();
    for (QLineEdit* entry : Entries())
        entry->clear();
    setWindowTitle(QString::fromStdString(rules::ProgramTitle));
    DescripFld->setPlainText(QString::fromUtf8(rules::WorksheetDescription().data(),
                                               static_cast<qsizetype>(rules::WorksheetDescription().size())));
    const auto labels = Labels();
    for (int i = 0; i < 8; ++i)
        labels[i]->setText(QString::fromUtf8(rules::EntryCaptions[static_cast<std::size_t>(i)]));
    // Both settings are set before LoadPreviousData, which hands RestoredEntryCount to the decoder
    // and, through ApplyVisibilityRule, uses VisibleEntryCount.
    WorksheetSettings.VisibleEntryCount = 8;
    WorksheetSettings.RestoredEntryCount = 6;
    // It can throw platform::IoError, which reaches FormCreate's caller after the entries read so
    // far are already filled.
    LoadPreviousData();
}

void TfrmTemplate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;  // the desktop restoring the window, not the program showing it
    qtplatform::OfferOnly(this, qtplatform::Move | qtplatform::Minimise | qtplatform::Close);
    // The window is centred on its first showing only; later showings keep wherever it was.
    if (!placed_) {
        placed_ = true;
        qtplatform::CentreOnScreen(this);
    }
    // The focus is placed once the window is really on the screen.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The queued call can run after the window has been hidden again, and then FormShow is
            // skipped; whatever FormShow throws is handed to ui::RunReportingErrors.
            if (isVisible())
                ui::RunReportingErrors([this] { FormShow(); });
        },
        Qt::QueuedConnection);
}

void TfrmTemplate::FormShow()
{
    if (txtInput1->text().isEmpty()) {
        FocusEntry(txtInput1);
        return;
    }
    raise();
    activateWindow();
    // The focus goes to the entry after the restored ones: with RestoredEntryCount 6, entries[6]
    // is entry 7, or entry 6 if entry 7 is hidden. A count outside 1 to 7 leaves the focus where
    // it is.
    const int k = WorksheetSettings.RestoredEntryCount;
    if (k >= 1 && k <= 7) {
        const auto entries = Entries();
        QLineEdit* next = entries[static_cast<std::size_t>(k)];
        FocusEntry(next->isHidden() ? entries[static_cast<std::size_t>(k - 1)] : next);
    }
}

void TfrmTemplate::FocusEntry(QLineEdit* entry)
{
    // Selecting here as well covers a window that is not active yet, where
    // the entry gains the focus only when the window is activated.
    entry->setFocus(Qt::OtherFocusReason);
    entry->selectAll();
}

void TfrmTemplate::ApplyVisibilityRule()
{
    const int visible = WorksheetSettings.VisibleEntryCount;
    const auto entries = Entries();
    const auto labels = Labels();
    for (int k = 1; k <= 8; ++k) {
        // Entries 1 to 7 show once VisibleEntryCount reaches them; entry 8 shows only at exactly
        // 8. With 7, entries 1 to 7 show and entry 8 is hidden.
        const bool shown = k < 8 ? visible >= k : visible == 8;
        entries[static_cast<std::size_t>(k - 1)]->setVisible(shown);
        labels[static_cast<std::size_t>(k - 1)]->setVisible(shown);
    }
}

void TfrmTemplate::DescripFldChange()
{
    // QString::size counts UTF-16 code units, so the 550 threshold is measured in those.
    const bool longText = DescripFld->toPlainText().size() > DescriptionScrollThreshold;
    DescripFld->setVerticalScrollBarPolicy(longText ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// ---- Entries ---------------------------------------------------------------

void TfrmTemplate::txtInput1KeyPress(unsigned char& key) { key = dialogs::FilterNumericKey(key); }
void TfrmTemplate::txtInput2KeyPress(unsigned char& key) { key = dialogs::FilterNumericKey(key); }
void TfrmTemplate::txtInput3KeyPress(unsigned char& key) { key = dialogs::FilterNumericKey(key); }
void TfrmTemplate::txtInput4KeyPress(unsigned char& key) { key = dialogs::FilterNumericKey(key); }
void TfrmTemplate::txtInput5KeyPress(unsigned char& key) { key = dialogs::FilterNumericKey(key); }
void TfrmTemplate::txtInput6KeyPress(unsigned char& key) { key = dialogs::FilterNumericKey(key); }
void TfrmTemplate::txtInput7KeyPress(unsigned char& key) { key = dialogs::FilterNumericKey(key); }
void TfrmTemplate::txtinput8KeyPress(unsigned char& key) { key = dialogs::FilterNumericKey(key); }

void TfrmTemplate::txtInput1KeyUp() { EntryKeyUp(txtInput1); }
void TfrmTemplate::txtInput2KeyUp() { EntryKeyUp(txtInput2); }
void TfrmTemplate::txtInput3KeyUp() { EntryKeyUp(txtInput3); }
void TfrmTemplate::txtInput4KeyUp() { EntryKeyUp(txtInput4); }
void TfrmTemplate::txtInput5KeyUp() { EntryKeyUp(txtInput5); }
void TfrmTemplate::txtInput6KeyUp() { EntryKeyUp(txtInput6); }
void TfrmTemplate::txtInput7KeyUp() { EntryKeyUp(txtInput7); }
void TfrmTemplate::txtinput8KeyUp() { EntryKeyUp(txtinput8); }

void TfrmTemplate::EntryKeyUp(QLineEdit* entry)
{
    const std::string text = entry->text().toStdString();
    // A text within rules::MaxEntryLength, as rules::CharacterCount measures it, is left alone; a
    // longer one is replaced by dialogs::TruncateEntry's result and selected.
    if (rules::CharacterCount(text) <= rules::MaxEntryLength)
        return;
    entry->setText(QString::fromStdString(dialogs::TruncateEntry(text)));
    entry->selectAll();
}

// ---- Note ------------------------------------------------------------------

void TfrmTemplate::memoCommentsKeyUp(int key)
{
    // NoteLines does not count an empty last line, so without the key test a Return at the end of
    // a one-line note would leave the field collapsed.
    if (NoteLineCount() > 1 || key == Qt::Key_Return || key == Qt::Key_Enter)
        qtplatform::SetFieldHeight(memoComments, NoteExpandedHeight);
}

void TfrmTemplate::memoCommentsEnter()
{
    if (NoteLineCount() > 1)
        qtplatform::SetFieldHeight(memoComments, NoteExpandedHeight);
}

// Leaving the note always collapses it, whatever it holds.
void TfrmTemplate::memoCommentsExit() { qtplatform::SetFieldHeight(memoComments, NoteCollapsedHeight); }

std::vector<std::string> TfrmTemplate::NoteLines() { return qtplatform::DisplayedLines(memoComments); }

int TfrmTemplate::NoteLineCount() { return static_cast<int>(NoteLines().size()); }

// What reaches the note, typed, pasted or dropped: characters the results
// file cannot hold are refused with the beep, then the length limit applies.
void TfrmTemplate::memoCommentsChange(int position, int added)
{
    // The removal and the limit below edit the document, which fires contentsChange again;
    // limitingNote_ stops that re-entry, and changes that add nothing need no check.
    if (limitingNote_ || added <= 0)
        return;
    limitingNote_ = true;
    // The refused characters leave the inserted span, so LimitInsertion trims only what remains: 5
    // added with 2 refused leaves 3 to hold to NoteMaxLength.
    const int removed = qtplatform::RemoveCharactersOutsideCp1252(memoComments->document(), position, added);
    if (removed > 0)
        ui::Beep();
    qtplatform::LimitInsertion(memoComments, position, added - removed, NoteMaxLength);
    limitingNote_ = false;
}

// ---- Commands and the data file ---------------------------------------------

// "Calcola": each bad entry is reported by the routine that finds it; the
// first one gets the focus and ends the run before anything is written.
void TfrmTemplate::cmdComputeClick()
{
    const auto entries = Entries();
    const auto labels = Labels();
    stats::DiscrepancyInputs inputs;
    for (int k = 1; k <= 8; ++k) {
        if (!rules::EntryIsProcessed(k, WorksheetSettings.VisibleEntryCount))
            continue;
        const auto i = static_cast<std::size_t>(k - 1);
        if (!dialogs::ReadEntryWithDialog(k, entries[i]->text().toStdString(),
                                          labels[i]->text().toStdString(), inputs)) {
            FocusEntry(entries[i]);
            return;
        }
    }

    // Every processed entry has been read before this, so a refused entry leaves the data file as
    // it was.
    SaveCurrentData();  // a failure here ends the run in the error box
    FocusEntry(txtInput1);
    rules::ReportContent report;
    report.result = stats::ComputeDiscrepancy(inputs);
    report.title = rules::ProgramTitle;
    report.noteCaption = lblComments->text().toStdString();
    report.noteLines = NoteLines();
    // Every caption and entry text goes into the report with a shown flag, so hidden entries are
    // marked rather than dropped.
    for (std::size_t i = 0; i < report.entries.size(); ++i)
        report.entries[i] = {labels[i]->text().toStdString(), entries[i]->text().toStdString(),
                             !entries[i]->isHidden()};
    report.decimalSeparator = ui::DecimalSeparator();
    // The window only emits the report; showing it is left to whatever is connected to
    // reportReady.
    emit reportReady(report);
}

void TfrmTemplate::btnclearDataClick()
{
    for (QLineEdit* entry : Entries())
        entry->clear();
    memoComments->clear();
    platform::DeleteFileIfExists(dataFilePath_());
    FocusEntry(txtInput1);
}

void TfrmTemplate::ExitBtnClick() { dialogs::ConfirmExit(); }

void TfrmTemplate::LoadPreviousData()
{
    const std::string path = dataFilePath_();
    if (platform::FileExists(path)) {
        const std::string bytes = platform::ReadFileBytes(path);
        // The decoder is told how many entries to restore; texts holds what it decoded, and
        // badNumber marks a text that is not a number.
        const rules::DataFileRead read = rules::DecodeDataFile(bytes, WorksheetSettings.RestoredEntryCount);
        const auto entries = Entries();
        // The loop is bounded by both sizes, so more than eight decoded texts cannot overrun the
        // entries.
        for (std::size_t i = 0; i < read.texts.size() && i < entries.size(); ++i)
            entries[i]->setText(QString::fromStdString(read.texts[i]));
        // The entries before the bad number keep their texts; the visibility
        // step is skipped.
        if (read.badNumber)
            throw platform::IoError(platform::IoCode::InvalidNumericInput);
    }
    // This is reached when the file is missing or decoded cleanly; the throw above skips it,
    // leaving the entries as built.
    ApplyVisibilityRule();
}

void TfrmTemplate::SaveCurrentData()
{
    // All eight texts are saved as typed, hidden entries included.
    std::array<std::string, 8> texts;
    const auto entries = Entries();
    for (std::size_t i = 0; i < entries.size(); ++i)
        texts[i] = entries[i]->text().toStdString();
    platform::SaveFileContents(dataFilePath_(), rules::EncodeDataFile(texts));
}
