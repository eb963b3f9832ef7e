/*
 * Implements the data module. A hidden Impl owns the three connections and ten record sets, and it
 * opens those the source system needs as the module is created. On destruction it closes each
 * connection's sets before the connection, then opens the defaults table again when Default.db is
 * in the app folder. Opening failures are reported through the frontend rather than thrown, and
 * the first is kept for openFailure. The defaults table's folder is shared by every instance
 * through a namespace-level string that only a TILLV8_ERR instance sets.
 */
#include "data/DataModule.h"

#include "base/Error.h"
#include "base/Frontend.h"
#include "base/Text.h"
#include "data/Alias.h"
#include "data/Query.h"
#include "data/SourceSystems.h"
#include "data/StoreQueries.h"
#include "platform/Paths.h"

#include <fstream>
#include <functional>
#include <optional>

namespace pondus {

TdmScale* dmScale = nullptr;

namespace {

// The folder in which the defaults table is looked for: the working folder
// until an instance for "TILLV8_ERR" sets the app folder.
std::string defaultsTableFolder;

} // namespace

class TdmScale::Impl {
public:
    Impl(const std::string& folder, Frontend& errors) : appFolder(folder), frontend(errors) {}

    std::string appFolder;
    Frontend& frontend;
    std::unique_ptr<data::Connection> pos;
    std::unique_ptr<data::Connection> kelp;
    std::unique_ptr<data::Connection> v8;
    RecordSet tblStock{"tblStock"};
    RecordSet tblPriceLevel{"tblPriceLevel"};
    RecordSet tblStockPrice{"tblStockPrice"};
    RecordSet qryWeight{"qryWeight"};
    RecordSet tblStockKelp{"tblStockKelp"};
    RecordSet tblMenuGroup{"tblMenuGroup"};
    RecordSet tblStockV8{"tblStockV8"};
    RecordSet tblPriceLevelV8{"tblPriceLevelV8"};
    RecordSet tblStockPriceV8{"tblStockPriceV8"};
    RecordSet qryWeightV8{"qryWeightV8"};

    void open(const std::string& source) {
        switch (sourceSystemOf(source)) {
        case SourceSystem::KelpErr:
            openKelp();
            break;
        case SourceSystem::Tillv8Err:
            // Set before opening, so the table is looked for in the app folder; the setting
            // persists for later instances and for releases.
            defaultsTableFolder = appFolder;
            openDefaultsTable();
            break;
        case SourceSystem::Kelp:
            // Here POSAPP is opened only when Alias.ini knows it, so its absence is not reported;
            // the last three cases open it regardless and report a missing alias.
            if (aliasKnown(appFolder, "POSAPP"))
                openPos();
            openKelp();
            break;
        case SourceSystem::MartenV8:
            if (aliasKnown(appFolder, "POSAPP"))
                openPos();
            openV8();
            break;
        case SourceSystem::Tillv10:
        case SourceSystem::Bravus:
        case SourceSystem::Other:
            openPos();
            break;
        }
    }

    void release() {
        // Only master sets are listed, since closing them also closes their detail sets; the sets
        // are closed before their connection is reset.
        close(pos, {&tblStock, &tblPriceLevel});
        close(v8, {&tblStockV8, &tblPriceLevelV8});
        close(kelp, {&tblStockKelp, &tblMenuGroup});
        if (fileExists(joinName(appFolder, "Default.db")))
            openDefaultsTable();
    }

    // The first failure reported, as reported.
    std::optional<std::string> openFailure;

private:
    // Reports a failure and keeps the first.
    void fail(const std::string& message) {
        if (!openFailure)
            openFailure = message;
        reportError(frontend, message);
    }

    // Connects the alias, then opens its sets; what fails is reported with
    // the database and the alias that names it, and the sets from there on
    // stay closed.
    void openConnection(const char* alias, std::unique_ptr<data::Connection>& connection,
                        const std::function<void()>& openSets) {
        // An alias that is not defined says where it was looked for.
        const std::string namedBy = aliasKnown(appFolder, alias)
                                        ? std::string("; the alias ") + alias + " in " +
                                              data::aliasFileName(appFolder) + " names it"
                                        : std::string();
        try {
            // A failed connect returns before openSets runs, leaving the connection null and all
            // its sets closed.
            connection = data::connectAlias(appFolder, alias);
        } catch (const Error& error) {
            fail(error.what() + namedBy);
            return;
        }
        try {
            // An Error partway through leaves the sets opened before it open and the rest closed.
            openSets();
        } catch (const Error& error) {
            // The alias is read again so that the message names the resolved database file.
            fail("The database " + data::readAlias(appFolder, alias).database + ": " +
                 error.what() + namedBy);
        }
    }

    void openPos() {
        openConnection("POSAPP", pos, [this] {
            // tblStock opens first because the detail sets take it as their master and
            // stockPriceFields is given it.
            data::openQuery(tblStock, *pos, data::stockSql, {});
            data::openQuery(tblPriceLevel, *pos, data::priceLevelSql, data::priceLevelFields);
            data::openDetailQuery(tblStockPrice, *pos, data::stockPriceSql,
                                  data::stockPriceFields(tblStock), tblStock);
            data::openDetailQuery(qryWeight, *pos, data::weightSql, data::weightFields, tblStock);
        });
    }

    void openKelp() {
        openConnection("KelpMas", kelp, [this] {
            data::openQuery(tblStockKelp, *kelp, data::stockKelpSql, {});
            data::openQuery(tblMenuGroup, *kelp, data::menuGroupSql, data::menuGroupFields);
        });
    }

    void openV8() {
        openConnection("MartenV8", v8, [this] {
            data::openQuery(tblStockV8, *v8, data::stockV8Sql, {});
            data::openQuery(tblPriceLevelV8, *v8, data::priceLevelV8Sql, data::priceLevelV8Fields);
            data::openDetailQuery(tblStockPriceV8, *v8, data::stockPriceV8Sql,
                                  data::stockPriceV8Fields, tblStockV8);
            data::openDetailQuery(qryWeightV8, *v8, data::weightV8Sql, data::weightV8Fields,
                                  tblStockV8);
        });
    }

    // The local table DEFAULT.DB: only opened, never read.
    void openDefaultsTable() {
        // With no folder set, the bare name resolves against the working folder.
        std::string name = defaultsTableFolder.empty()
                               ? std::string("DEFAULT.DB")
                               : joinName(defaultsTableFolder, "DEFAULT.DB");
        std::ifstream table(resolveName(name), std::ios::binary);
        // Only whether the file opens for reading matters; the stream closes at the end of the
        // scope.
        if (!table)
            fail("Cannot open the defaults table " + name);
    }

    // Closing a connection closes its sets (and their detail sets) first.
    static void close(std::unique_ptr<data::Connection>& connection,
                      std::initializer_list<RecordSet*> sets) {
        for (RecordSet* set : sets)
            set->impl().close();
        connection.reset();
    }
};

TdmScale::TdmScale(const std::string& source, const std::string& appFolder, Frontend& frontend)
    : m_impl(std::make_unique<Impl>(appFolder, frontend)) {
    // Opening runs in the constructor; callers learn of Error failures through openFailure, not
    // through an exception.
    m_impl->open(source);
}

TdmScale::~TdmScale() {
    // The destructor releases the connections, so a module's lifetime bounds its open sets.
    m_impl->release();
}

const std::optional<std::string>& TdmScale::openFailure() const {
    return m_impl->openFailure;
}

RecordSet& TdmScale::tblStock() {
    return m_impl->tblStock;
}
RecordSet& TdmScale::tblPriceLevel() {
    return m_impl->tblPriceLevel;
}
RecordSet& TdmScale::tblStockPrice() {
    return m_impl->tblStockPrice;
}
RecordSet& TdmScale::qryWeight() {
    return m_impl->qryWeight;
}
RecordSet& TdmScale::tblStockKelp() {
    return m_impl->tblStockKelp;
}
RecordSet& TdmScale::tblMenuGroup() {
    return m_impl->tblMenuGroup;
}
RecordSet& TdmScale::tblStockV8() {
    return m_impl->tblStockV8;
}
RecordSet& TdmScale::tblPriceLevelV8() {
    return m_impl->tblPriceLevelV8;
}
RecordSet& TdmScale::tblStockPriceV8() {
    return m_impl->tblStockPriceV8;
}
RecordSet& TdmScale::qryWeightV8() {
    return m_impl->qryWeightV8;
}

std::string priceLevelFilter(std::string_view code) {
    // Each quote in the code is doubled: the code O'K gives M_LEVEL = 'O''K'.
    std::string filter = "M_LEVEL = '";
    for (char c : code) {
        filter += c;
        if (c == '\'')
            filter += '\'';
    }
    return filter + "'";
}

void applyStartupPriceLevel(TdmScale& data, const std::string& code) {
    // When the code is not found, tblStockPrice keeps its current filter; the filter text is set
    // before filtering is switched on.
    if (!data.tblPriceLevel().locate("M_Code", code))
        return;
    data.tblStockPrice().setFilterText(priceLevelFilter(code));
    data.tblStockPrice().setFiltered(true);
}

} // namespace pondus
