#pragma once
#include "support/TempFolder.h"

#include "support/SteppingClock.h"
#include "base/Surroundings.h"
#include "data/FbConnection.h"
#include "data/TDM.h"

#include <memory>

// A real embedded Firebird database made from db/schema.sql in a temporary folder.
class TestDatabase {
public:
    enum class Content { SchemaOnly, DemoData };
    explicit TestDatabase(Content content = Content::SchemaOnly);

    const QString& path() const { return path_; }
    const TempFolder& folder() const { return folder_; }
    // A second connection, as another workstation would have.
    std::unique_ptr<FbConnection> connect() const;
    void exec(const QString& sql) const;            // runs and commits a statement
    void execScript(const QString& script) const;
    qint64 count(const QString& table, const QString& where = {}) const;
    QString scalar(const QString& sql) const;       // first column of the first row, as text
    QStringList rows(const QString& sql) const;     // every row, its columns' texts joined by "|"

private:
    TempFolder folder_;
    QString path_;
};
