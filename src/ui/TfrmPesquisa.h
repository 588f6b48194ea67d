#pragma once
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;
class RecordSet;
class RecordSetModel;
class UserPrompts;

// The search dialog: a grid over the rows of a search, narrowed while the user types into the
// filter box by the column chosen among the first searchable ones. Accepted when a row is chosen;
// that row is then the current row of the record set.
class TfrmPesquisa : public QDialog {
    Q_OBJECT
public:
    TfrmPesquisa(RecordSet& rows, int vQtdeCampos, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TfrmPesquisa() override;

    void FormShow();
    void cmdPesquisarClick();
    void edtFiltroChange();
    void dbgPesquisaDblClick();
    void Escolher();
    void Mostrarmensagemcompleta1Click();

    QString selectedOption() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F>
    void handle(F&& handler); // the one catch of every handler

    RecordSet& rows_;
    int vQtdeCampos_;
    UserPrompts& prompts_;
    RecordSetModel* model_;
    QGroupBox* rgPesquisar_;
    QButtonGroup* options_;
    QLineEdit* edtFiltro_;
    QToolButton* cmdPesquisar_;
    QTableView* dbgPesquisa_;
    QMenu* PopupMenu1_;
    bool optionsBuilt_ = false;
};
