// Builds databases for the demo, the tests and the benchmarks:
//   rerovo-dbtool create <database> <script.sql>...       a new database from the scripts, in order
//   rerovo-dbtool fixture <database> <schema.sql> [customers=N] [ncm-attributes=N] [ncms=N] [processes=N]
//                 [dues=N] [items-per-due=N]               a new database filled with large data
//   rerovo-dbtool expense-codes <DESPESAS.XML> <codes.txt>  the expense code list as a data packet, from
//                                                            lines "CODIGO;DESCRICAO" in UTF-8
#include "FixtureGenerator.h"

#include "base/AppError.h"
#include "data/FbConnection.h"
#include "data/DataPacket.h"
#include "data/RecordSet.h"
#include "data/SqlScript.h"
#include "exchange/ExpenseAccounting.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

int usage() {
    std::fputs("usage: rerovo-dbtool create <database> <script.sql>...\n"
               "       rerovo-dbtool fixture <database> <schema.sql> [customers=N] [ncm-attributes=N] "
               "[ncms=N] [processes=N] [dues=N] [items-per-due=N]\n",
               stderr);
    return 2;
}

std::unique_ptr<FbConnection> createFresh(const QString& path) {
    QFile::remove(path);
    FbConnection::createDatabase(path);
    return std::make_unique<FbConnection>(FbConnection::Params{path, u"SYSDBA"_qs, u"masterkey"_qs, {}});
}

// The expense code list is written by the record-set engine itself, as the module reads it.
void writeExpenseCodes(const QString& packet, const QString& lines) {
    QFile input(lines);
    if (!input.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(u"Não foi possível ler o arquivo %1"_qs.arg(lines));
    RecordSet codes(u"cdsDespesas"_qs, ExpenseAccounting::codeFields());
    codes.createDataSet();
    for (const QString& line : QString::fromUtf8(input.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        codes.append();
        codes.setValue(u"CODIGO"_qs, line.section(u';', 0, 0).trimmed());
        codes.setValue(u"DESCRICAO"_qs, line.section(u';', 1).trimmed());
        codes.post();
    }
    DataPacket::save(codes, packet);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.size() < 3) return usage();
    try {
        if (args[0] == u"expense-codes") {
            writeExpenseCodes(args[1], args[2]);
            return 0;
        }
        auto connection = createFresh(args[1]);
        if (args[0] == u"create") {
            for (const QString& script : args.mid(2)) SqlScript::runFile(*connection, script);
        } else if (args[0] == u"fixture") {
            SqlScript::runFile(*connection, args[2]);
            FixtureGenerator::Sizes sizes;
            for (const QString& option : args.mid(3)) {
                const QString name = option.section(u'=', 0, 0);
                const int value = option.section(u'=', 1).toInt();
                if (name == u"customers") sizes.customers = value;
                else if (name == u"ncm-attributes") sizes.ncmAttributes = value;
                else if (name == u"ncms") sizes.ncms = value;
                else if (name == u"processes") sizes.processes = value;
                else if (name == u"dues") sizes.dues = value;
                else if (name == u"items-per-due") sizes.itemsPerDue = value;
                else return usage();
            }
            FixtureGenerator::fill(*connection, sizes);
        } else {
            return usage();
        }
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
