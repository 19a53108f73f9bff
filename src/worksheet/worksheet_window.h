#pragma once
// The worksheet, the program's main window.
// Flow: the eight entries → ParseEntry and the range checks → the data file
// (SaveCurrentData) → ComputeDiscrepancy → reportReady, which the program
// turns into a report in the results window. At creation the data file
// refills the control entries (LoadPreviousData); the clear command deletes it.

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "rules/report.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmTemplate : public QWidget {
    Q_OBJECT
public:
    // Builds the controls; FormCreate, run by whoever creates the window,
    // fills them. dataFilePath gives the data file's path afresh for every
    // load, save and delete.
    explicit TfrmTemplate(std::function<std::string()> dataFilePath, QWidget* parent = nullptr);

    // Controls, in the order of the window's layout.
    QPlainTextEdit* DescripFld = nullptr;
    QFrame* Panel3 = nullptr;
    QLabel* lblComments = nullptr;
    QPlainTextEdit* memoComments = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* txtInput1 = nullptr;
    QLineEdit* txtInput2 = nullptr;
    QLineEdit* txtInput3 = nullptr;
    QLineEdit* txtInput4 = nullptr;
    QLineEdit* txtInput5 = nullptr;
    QLineEdit* txtInput6 = nullptr;
    QLineEdit* txtInput7 = nullptr;
    QLineEdit* txtinput8 = nullptr;
    QFrame* pan1 = nullptr;
    QPushButton* cmdCompute = nullptr;
    QPushButton* btnclearData = nullptr;
    QPushButton* ExitBtn = nullptr;

    // Entry k and its label at index k - 1.
    std::array<QLineEdit*, 8> Entries() const;
    std::array<QLabel*, 8> Labels() const;

    // The note's lines as the field displays them (word-wrapped pieces
    // count; an empty last line does not), UTF-8.
    std::vector<std::string> NoteLines();

    // Handlers, one per control event.
    void FormCreate();
    void FormShow();
    void DescripFldChange();
    void memoCommentsKeyUp(int key);
    void memoCommentsEnter();
    void memoCommentsExit();
    void memoCommentsChange(int position, int added);
    // key is the typed character's code; it becomes 0 when refused.
    void txtInput1KeyPress(unsigned char& key);
    void txtInput2KeyPress(unsigned char& key);
    void txtInput3KeyPress(unsigned char& key);
    void txtInput4KeyPress(unsigned char& key);
    void txtInput5KeyPress(unsigned char& key);
    void txtInput6KeyPress(unsigned char& key);
    void txtInput7KeyPress(unsigned char& key);
    void txtinput8KeyPress(unsigned char& key);
    void txtInput1KeyUp();
    void txtInput2KeyUp();
    void txtInput3KeyUp();
    void txtInput4KeyUp();
    void txtInput5KeyUp();
    void txtInput6KeyUp();
    void txtInput7KeyUp();
    void txtinput8KeyUp();
    void cmdComputeClick();
    void btnclearDataClick();
    void ExitBtnClick();

    // The data file: entries 1 to RestoredEntryCount from it (throws
    // platform::IoError after restoring the entries before a bad number),
    // and all eight entry texts to it (throws when it cannot be written).
    void LoadPreviousData();
    void SaveCurrentData();

signals:
    // "Calcola" computed a report; the results window is to show it.
    void reportReady(const rules::ReportContent& report);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The layout, one table at a time (worksheet_layout.cpp).
    void BuildControls();
    void BuildDescription();
    void BuildNote(const QFont& bold);
    void BuildEntries(const QFont& bold);
    void BuildCommands();
    void ConnectHandlers();

    void EntryKeyUp(QLineEdit* entry);
    void FocusEntry(QLineEdit* entry);
    void ApplyVisibilityRule();
    int NoteLineCount();

    static constexpr int NoteCollapsedHeight = 25;
    static constexpr int NoteExpandedHeight = 70;

    std::function<std::string()> dataFilePath_;
    bool placed_ = false;       // centred on its first showing
    bool limitingNote_ = false; // memoCommentsChange is editing the note
};
