/*
 * Populates the tables in a single write transaction with rows computed only from loop indexes and
 * fixed literals, so the same Sizes always produces the same data. Customers, NCM attributes, NCMs
 * and processes are inserted first, each through one prepared statement reused for every row. The
 * DUEs of process 1 follow, and each item gets its item row, two attributes, one drawback and one
 * invoice reference. The commit comes after every insert has run.
 */
#include "FixtureGenerator.h"

#include "data/FbConnection.h"
#include "data/FbStatement.h"
#include "data/FbTransaction.h"

namespace FixtureGenerator {

namespace {
const char16_t* const kWords[] = {u"CAFÉ", u"AÇÚCAR", u"SOJA", u"FREIO", u"PNEU", u"CELULOSE", u"MILHO", u"ALGODÃO"};
// Cycles the eight words by index modulo 8, so i = 9 gives the same word as i = 1. Every caller
// passes an index counted from 1, so the index is never negative.
QString word(int i) { return QString::fromUtf16(kWords[i % 8]); }
} // namespace

void fill(FbConnection& connection, const Sizes& sizes) {
    FbTransaction t(connection, FbTransaction::Mode::Write);
    {
        // Each table's statement lives in its own block, so it is destroyed before the next one is
        // prepared on the same transaction.
        FbStatement s(t, u"insert into CLIENTES (CODIGO, REFERENCIA, NOME, CNPJ, CIDADE, UF) values (?, ?, ?, ?, ?, ?)"_qs);
        for (int i = 1; i <= sizes.customers; ++i) {
            s.setParameter(0, i);
            s.setParameter(1, u"CLI%1"_qs.arg(i));
            s.setParameter(2, u"%1 Exportadora %2 Ltda."_qs.arg(word(i)).arg(i));
            // CNPJ values are 14-digit numbers spaced 7919 apart: i = 1 gives 10000000007919 and i
            // = 2 gives 10000000015838.
            s.setParameter(3, u"%1"_qs.arg(10000000000000LL + i * 7919LL));
            s.setParameter(4, u"São Paulo"_qs);
            s.setParameter(5, u"SP"_qs);
            s.execute();
        }
    }
    {
        FbStatement s(t, u"insert into TB_NCM_ATRIBUTO (CODIGO, NCM, COD_ATT, ATRIBUTO, DESCRICAO, OBRIGATORIO, "
                         u"APRESENTACAO, QTDE_MAXIMA) values (?, ?, ?, ?, ?, 'SIM', 'Lista estática', 1)"_qs);
        for (int i = 1; i <= sizes.ncmAttributes; ++i) {
            s.setParameter(0, i);
            // Integer division makes consecutive attributes share an NCM: i = 1 and 2 give
            // 10000000, and i = 3 to 5 give 10000001.
            s.setParameter(1, u"%1"_qs.arg(10000000 + i / 3, 8, 10, QChar(u'0')));
            // The attribute code wraps every 5000 rows, so i = 5001 repeats ATT_1.
            s.setParameter(2, u"ATT_%1"_qs.arg(i % 5000));
            // ATRIBUTO is i modulo 100, padded to two digits: i = 7 gives 07 and i = 100 gives 00.
            s.setParameter(3, u"%1"_qs.arg(i % 100, 2, 10, QChar(u'0')));
            s.setParameter(4, u"Atributo %1 de %2"_qs.arg(i).arg(word(i)));
            s.execute();
        }
    }
    {
        FbStatement s(t, u"insert into TB_NCM (CODIGO, NCM, NCM_DESTAQUE, DESCRICAO, UNIDADE_MEDIDA, ATUALIZADO) "
                         u"values (?, ?, '00', ?, 1, 'S')"_qs);
        for (int i = 1; i <= sizes.ncms; ++i) {
            s.setParameter(0, i);
            // Each NCM gets its own code: i = 1 gives 10000001.
            s.setParameter(1, u"%1"_qs.arg(10000000 + i, 8, 10, QChar(u'0')));
            s.setParameter(2, u"%1 - outros, classificação %2"_qs.arg(word(i)).arg(i));
            s.execute();
        }
    }
    {
        FbStatement s(t, u"insert into PROCESSO (COD_PROCESSO, REFERENCIA, REF_CLIENTE, CLIENTE, DATA) "
                         u"values (?, ?, ?, ?, '2024-01-15')"_qs);
        // One extra process is inserted when there are DUEs. Process 1 takes the reference
        // GRANDE-0001, and every DUE row below attaches to it. The rest follow as EXP-000002/24
        // and onwards; with no DUEs, numbering starts at EXP-000001/24.
        for (int i = 1; i <= sizes.processes + (sizes.dues > 0 ? 1 : 0); ++i) {
            s.setParameter(0, i);
            s.setParameter(1, i == 1 && sizes.dues > 0 ? u"GRANDE-0001"_qs : u"EXP-%1/24"_qs.arg(i, 6, 10, QChar(u'0')));
            s.setParameter(2, u"PO %1 %2"_qs.arg(word(i)).arg(i * 13));
            // Customer codes cycle through 1 to 50: i = 49 gives 50 and i = 50 gives 1.
            s.setParameter(3, 1 + i % 50);
            s.execute();
        }
    }
    // These five statements are prepared once and reused for every DUE. Only the DUE number d and
    // the item number i, plus values derived from i, are bound per row.
    FbStatement due(t, u"insert into PROCESSO_DUE (COD_PROCESSO, COD_DUE, DECLARANTE, MOEDA, TOTAL_LE, CRIACAO, "
                       u"ALTERACAO) values (1, ?, 1, 220, 1000.5, '20240115100000', '20240115100000')"_qs);
    FbStatement item(t, u"insert into PROCESSO_DUE_ITEM (COD_PROCESSO, COD_PROCESSO_DUE, COD_DUE_ITEM, VALOR_LE, "
                        u"ITEM, QUANTIDADE_ME, CHAVE_NFE, NFE_NCM, NFE_DESCRICAO, PESO_LIQUIDO, CFOP, CRIACAO, "
                        u"ALTERACAO) values (1, ?, ?, ?, ?, ?, '35240112345678000195550010000012341000012345', "
                        u"'09011110', ?, ?, '7101', '20240115100000', '20240115100000')"_qs);
    FbStatement attribute(t, u"insert into PROCESSO_DUE_ITEM_ATRIBUTO (COD_PROCESSO, COD_PROCESSO_DUE, "
                             u"COD_PROCESSO_DUE_ITEM, COD_ITEM_ATRIBUTO, DESCRICAO, COD_ATRIBUTO, COD_ATT, ATRIBUTO, "
                             u"CRIACAO, ALTERACAO) values (1, ?, ?, ?, 'Atributo do item', 1, 'ATT_1', '01', "
                             u"'20240115100000', '20240115100000')"_qs);
    FbStatement drawback(t, u"insert into PROCESSO_DUE_ITEM_DRAWBACK (COD_PROCESSO, COD_PROCESSO_DUE, "
                            u"COD_PROCESSO_DUE_ITEM, COD_DRAWBACK, TIPO, CNPJ, ATO_CONCESSORIO, QUANTIDADE) "
                            u"values (1, ?, ?, 1, 'AC', '12345678000195', '20240001234', 10.5)"_qs);
    FbStatement invoice(t, u"insert into PROCESSO_DUE_ITEM_NF_REF (COD_PROCESSO, COD_PROCESSO_DUE, "
                           u"COD_PROCESSO_DUE_ITEM, COD_DUE_ITEM_NF_REF, ITEM, CHAVE, QTDE_MED_ESTATISTICA) "
                           u"values (1, ?, ?, 1, ?, '35240112345678000195550010000099991000099999', 10.5)"_qs);
    // Each DUE adds 1 + 5 × itemsPerDue rows. For example, dues = 2 and itemsPerDue = 3 give 2 ×
    // 16 = 32 rows.
    for (int d = 1; d <= sizes.dues; ++d) {
        due.setParameter(0, d);
        due.execute();
        for (int i = 1; i <= sizes.itemsPerDue; ++i) {
            item.setParameter(0, d);
            item.setParameter(1, i);
            // Amounts grow with i: i = 4 gives VALOR_LE 101.0, QUANTIDADE_ME 14 and PESO_LIQUIDO
            // 240.
            item.setParameter(2, 100.0 + i * 0.25);
            item.setParameter(3, i);
            item.setParameter(4, 10.0 + i);
            item.setParameter(5, u"%1 CRU EM GRÃOS, LOTE %2"_qs.arg(word(i)).arg(i));
            item.setParameter(6, 60.0 * i);
            item.execute();
            for (int a = 1; a <= 2; ++a) {
                attribute.setParameter(0, d);
                attribute.setParameter(1, i);
                attribute.setParameter(2, a);
                attribute.execute();
            }
            drawback.setParameter(0, d);
            drawback.setParameter(1, i);
            drawback.execute();
            invoice.setParameter(0, d);
            invoice.setParameter(1, i);
            invoice.setParameter(2, i);
            invoice.execute();
        }
    }
    t.commit();
}

} // namespace FixtureGenerator
