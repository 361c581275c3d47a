// Group "shop": the twenty shops of shop.bin from the command line.
#include "clicommand.h"
#include "orderedjson.h"

#include "atomicfile.h"
#include "garrowmanager.h"
#include "quillaneerrors.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>

namespace {

// Builds NB_SHOP objects in index order, each with index, name and the items of that shop. An item
// is {"id", "name", "rare"}; apply_shops_json reads back only index, items, id and rare. For
// example, item id 5 gives {"id": 5, "name": ..., "rare": false}, kept on one line while it is 80
// characters or less.
OrderedJson shops_json(const GarrowManager& manager)
{
    OrderedJson shops = OrderedJson::array();
    for (int s = 0; s < GarrowManager::NB_SHOP; ++s) {
        const Shop& shop = manager.shop(s);
        OrderedJson items = OrderedJson::array();
        for (int i = 0; i < Shop::NB_ITEM_PER_SHOP; ++i) {
            // The id is taken as the raw stored value; item_name turns it into the name shown
            // beside it.
            const int id = shop.item[static_cast<size_t>(i)];
            items.append(OrderedJson::object()
                             .add(QStringLiteral("id"), OrderedJson::number(static_cast<qint64>(id)))
                             .add(QStringLiteral("name"), OrderedJson::string(manager.item_name(id)))
                             .add(QStringLiteral("rare"), OrderedJson::boolean(shop.rare(i))));
        }
        shops.append(OrderedJson::object()
                         .add(QStringLiteral("index"), OrderedJson::number(static_cast<qint64>(s)))
                         .add(QStringLiteral("name"), OrderedJson::string(GarrowManager::SHOP_NAME_LIST[s]))
                         .add(QStringLiteral("items"), std::move(items)));
    }
    return shops;
}

// A whole number from 0 to `maximum`, or -1.
int whole_number(const QJsonValue& value, int maximum)
{
    // Strings, null, booleans and missing keys (an undefined QJsonValue) are all not doubles, so
    // they give -1.
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // A NaN fails every comparison and gives -1. With maximum 19: 3.0 gives 3, while 2.5 (floor
    // differs), -1 and 20 each give -1.
    return number >= 0 && number <= maximum && std::floor(number) == number ? static_cast<int>(number) : -1;
}

// Applies the shops of a dump-shaped JSON document to the manager's shops. Every shop listed is
// checked before any is changed; shops not listed keep their entries.
void apply_shops_json(GarrowManager& manager, const QByteArray& text, const QString& source)
{
    // A parse error is thrown with its byte offset, both in the message and as a separate value.
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse_error);
    if (parse_error.error != QJsonParseError::NoError)
        throw JsonParseError(QStringLiteral("%1: %2 at offset %3").arg(source, parse_error.errorString()).arg(parse_error.offset),
                             parse_error.offset);
    if (!document.isArray())
        throw ValueError(QStringLiteral("%1: expected a list of shops").arg(source));

    // Works on a copy of the shops. The manager is changed only at the end, so any throw below
    // leaves every shop as read.
    GarrowManager::ShopList shops = manager.shop_info();
    // Indexes already applied; a second entry for the same shop is refused rather than silently
    // overriding the first.
    QSet<int> seen;
    const QJsonArray list = document.array();
    for (qsizetype n = 0; n < list.size(); ++n) {
        const QString where = QStringLiteral("%1: shop entry %2").arg(source).arg(n);
        if (!list[n].isObject())
            throw ValueError(where + QStringLiteral(" is not an object"));
        const QJsonObject object = list[n].toObject();
        const int index = whole_number(object.value(QStringLiteral("index")), GarrowManager::NB_SHOP - 1);
        if (index < 0)
            throw ValueError(where + QStringLiteral(": \"index\" must be a whole number from 0 to %1")
                                         .arg(GarrowManager::NB_SHOP - 1));
        if (seen.contains(index))
            throw ValueError(where + QStringLiteral(": shop %1 is listed twice").arg(index));
        seen.insert(index);
        // toArray gives an empty array for a non-array, so the isArray test on the next line is
        // what tells a missing or wrong "items" apart from an empty list.
        const QJsonArray items = object.value(QStringLiteral("items")).toArray();
        if (!object.value(QStringLiteral("items")).isArray() || items.size() != Shop::NB_ITEM_PER_SHOP)
            throw ValueError(where + QStringLiteral(": \"items\" must be a list of %1 items").arg(Shop::NB_ITEM_PER_SHOP));
        Shop& shop = shops[static_cast<size_t>(index)];
        for (int i = 0; i < Shop::NB_ITEM_PER_SHOP; ++i) {
            const QString item_where = where + QStringLiteral(", item %1").arg(i);
            // toObject gives an empty object for a non-object, whose "id" then yields -1. The
            // isObject test still names that case in the same message.
            const QJsonObject item = items[i].toObject();
            // 0xFF is the upper bound because each id is stored as one uint8_t.
            const int id = whole_number(item.value(QStringLiteral("id")), 0xFF);
            if (!items[i].isObject() || id < 0)
                throw ValueError(item_where + QStringLiteral(": \"id\" must be a whole number from 0 to 255"));
            if (!item.value(QStringLiteral("rare")).isBool())
                throw ValueError(item_where + QStringLiteral(": \"rare\" must be true or false"));
            shop.item[static_cast<size_t>(i)] = static_cast<uint8_t>(id);
            // An unchanged flag keeps the byte as read, so a dump applied back changes nothing.
            shop.set_rare(i, item.value(QStringLiteral("rare")).toBool());
        }
    }
    // The single write-back happens only after every listed shop and item has passed its checks.
    manager.shop_info() = shops;
}

class ShopDumpCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("shop"); }
    QString name() const override { return QStringLiteral("dump"); }
    QString description() const override { return QStringLiteral("Print the twenty shops of a shop.bin file as JSON"); }
    QString arguments_syntax() const override { return QStringLiteral("SHOP.bin"); }
    int positional_count() const override { return 1; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        // The diagnostics object lives for the whole run, covering both reading the shop file and
        // building the JSON.
        DiagnosticsOnStderr diagnostics;
        // The manager is built from the resource path, which it takes before any shop file is
        // read.
        GarrowManager manager(context.resource_path);
        manager.read_shop_file(args[0]);
        // to_text ends without a newline, so one is added for the terminal.
        cli_out(shops_json(manager).to_text() + QLatin1Char('\n'));
        return 0;
    }
};

class ShopApplyCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("shop"); }
    QString name() const override { return QStringLiteral("apply"); }
    QString description() const override
    {
        return QStringLiteral("Write the shops of a JSON file shaped like the dump into a shop.bin file, in place "
                              "(ids decide, names are ignored)");
    }
    QString arguments_syntax() const override { return QStringLiteral("SHOP.bin JSON"); }
    int positional_count() const override { return 2; }
    // Reads the shop file, overlays the JSON and writes back through write_shop_file with no path
    // argument. The described in-place write depends on the manager keeping the path it read from.
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        DiagnosticsOnStderr diagnostics;
        GarrowManager manager(context.resource_path);
        manager.read_shop_file(args[0]);
        // Only the JSON file's base name goes into error messages, for example "shops.json: shop
        // entry 3: ...".
        apply_shops_json(manager, read_whole_file(args[1]), QFileInfo(args[1]).fileName());
        manager.write_shop_file();
        cli_out(QStringLiteral("Wrote %1\n").arg(args[0]));
        return 0;
    }
};

const CliRegistrar<ShopDumpCommand> dump_registrar;
const CliRegistrar<ShopApplyCommand> apply_registrar;

} // namespace
