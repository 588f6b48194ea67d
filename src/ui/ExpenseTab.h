#pragma once
#include "ui/WidgetBoxes.h"

#include <QWidget>

#include <memory>
#include <vector>

class BoundLineEdit;
class QAction;
class QTableView;
class RecordSet;
class RecordSetModel;
class UserPrompts;

// The expense accounting tab "Prestação de Contas": the grid of the shipment's expense entries,
// edited in place, the five buttons of its actions and the boxes of the current entry. The entries
// and the expense code list belong to the window; the tab shows and edits them.
class ExpenseTab : public QWidget {
    Q_OBJECT
public:
    ExpenseTab(RecordSet& cdsPrestacaoContas, RecordSet& cdsDespesas, UserPrompts& prompts, QWidget* parent = nullptr);
    ~ExpenseTab() override;

    // The actions of the five buttons.
    void dsPrestContas_InserirExecute();
    void dsPrestContas_EditarExecute();
    void dsPrestContas_SalvarExecute();
    void dsPrestContas_CancelarExecute();
    void dsPrestContas_DeletarExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid(QWidget* frame);
    void buildButtons(QWidget* frame);
    void buildBoxes(QWidget* frame);
    QAction* addAction(QWidget* frame, const QString& name, const QString& hint, const QString& glyph, int x,
                       void (ExpenseTab::*execute)());
    void updateActions();
    void commitBoxes();
    bool gridKey(QKeyEvent* event);
    template <class F>
    void handle(F&& action);

    RecordSet& entries_;
    RecordSet& codes_;
    UserPrompts& prompts_;
    WidgetBoxes boxes_{*this};
    QTableView* DBGrid2_ = nullptr;
    RecordSetModel* model_ = nullptr;
    QObject* ActionList1_ = nullptr;
    QAction* dsPrestContas_Inserir_ = nullptr;
    QAction* dsPrestContas_Editar_ = nullptr;
    QAction* dsPrestContas_Salvar_ = nullptr;
    QAction* dsPrestContas_Cancelar_ = nullptr;
    QAction* dsPrestContas_Deletar_ = nullptr;
    std::vector<BoundLineEdit*> boundBoxes_;
    int subscription_ = 0;
};
