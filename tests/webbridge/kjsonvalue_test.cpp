#include "support/ambreltest.h"
#include "support/countedunknown.h"

#include "webbridge/kjsonvalue.h"

#include "testing/oletesting.h"
#include "win/comptr.h"

#include <QString>

using namespace testsupport;

namespace {

class JsonValue : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        ASSERT_EQ(KJSONValue::create(value.put()), S_OK);
    }

    void TearDown() override
    {
        // The container goes first, because the strings it still holds would otherwise be counted
        // as leaked below.
        value.reset();
        platform::testing::resetOle();
        EXPECT_EQ(platform::testing::liveStringCount(), m_strings) << "a string leaked or was freed twice";
        AmbrelTest::TearDown();
    }

    // Borrows the pointer without adding a reference. The cast holds because SetUp filled value
    // from KJSONValue::create.
    KJSONValue* json() const { return static_cast<KJSONValue*>(value.get()); }

    // This initialiser runs when the fixture is constructed, before SetUp creates the container,
    // so it records the level the test has to return to.
    const int m_strings = platform::testing::liveStringCount();
    win::ComPtr<IJSONValue> value;
};

KJSVariant text(const QString& s)
{
    KJSVariant v;
    v.setString(s);
    return v;
}

TEST_F(JsonValue, SettingAKeyAgainReplacesItsValueInPlace)
{
    value->setInt(QStringLiteral("a"), 1);
    value->setInt(QStringLiteral("b"), 2);
    // The third write hits an existing key: the count stays 2 and "a" keeps its place before "b".
    value->setInt(QStringLiteral("a"), 3);
    EXPECT_EQ(value->count(), 2);
    QStringList keys;
    value->getKeys(&keys);
    EXPECT_EQ(keys, (QStringList{"a", "b"}));
    // entryCount comes to twice count(): two keys give 4 here, and the single key further down
    // gives 2.
    EXPECT_EQ(json()->entryCount(), 4);
    EXPECT_EQ(value->getInt(QStringLiteral("a"), -1), 3);

    value->clear();
    // A null QString goes in on purpose. It has to come back as VT_BSTR with an allocated buffer,
    // so that readers of bstrVal need no null case.
    value->setString(QStringLiteral("k"), QString());
    EXPECT_EQ(value->count(), 1);
    EXPECT_EQ(json()->entryCount(), 2);
    KJSVariant empty;
    ASSERT_EQ(value->getValue(QStringLiteral("k"), &empty), S_OK);
    EXPECT_EQ(empty.vt(), VT_BSTR);
    EXPECT_NE(empty.variant().bstrVal, nullptr) << "an empty text is an empty string, not a null one";
}

TEST_F(JsonValue, TypedGettersConvertOrAnswerTheDefault)
{
    value->setInt(QStringLiteral("n"), 5);
    value->setString(QStringLiteral("s"), QStringLiteral("zzz"));
    value->setString(QStringLiteral("twelve"), QStringLiteral("12"));
    value->setString(QStringLiteral("half"), QStringLiteral("2.5"));
    value->setBool(QStringLiteral("yes"), true);
    // The next two keys exist but hold a null and an empty variant. The getters treat both like a
    // missing key: getBool on "null" answers its default true, getInt on "empty" answers 7.
    KJSVariant null;
    null.setNull();
    value->setVariantValue(QStringLiteral("null"), null);
    value->setVariantValue(QStringLiteral("empty"), KJSVariant());
    KJSVariant coreText;
    // Two core buffers that differ in their type code. The one with 0x800D reads back as the text
    // "core"; the one with 0x8002 reads as an empty string, not as the default "d", because its
    // key is present. The last argument is the length in characters, 4 and 6.
    coreText.setCoreBuffer(0x800D, u"core", 4);
    value->setVariantValue(QStringLiteral("coretext"), coreText);
    KJSVariant coreOther;
    coreOther.setCoreBuffer(0x8002, u"opaque", 6);
    value->setVariantValue(QStringLiteral("coreother"), coreOther);

    EXPECT_EQ(value->getString(QStringLiteral("n"), QStringLiteral("d")), QStringLiteral("5"));
    EXPECT_EQ(value->getInt(QStringLiteral("n"), -1), 5);
    EXPECT_EQ(value->getInt64(QStringLiteral("n"), -1), 5);
    EXPECT_TRUE(value->getBool(QStringLiteral("n"), false));
    EXPECT_FALSE(value->getBool(QStringLiteral("s"), true)) << "no boolean: false, not the default";
    EXPECT_TRUE(value->getBool(QStringLiteral("missing"), true));
    EXPECT_TRUE(value->getBool(QStringLiteral("null"), true));
    EXPECT_EQ(value->getInt(QStringLiteral("empty"), 7), 7);
    EXPECT_EQ(value->getInt(QStringLiteral("twelve"), -1), 12);
    EXPECT_EQ(value->getInt(QStringLiteral("s"), -1), 0) << "no number: 0, not the default";
    EXPECT_DOUBLE_EQ(value->getDouble(QStringLiteral("half"), -1), 2.5);
    EXPECT_EQ(value->getString(QStringLiteral("yes"), QString()), QStringLiteral("true"));
    EXPECT_EQ(value->getString(QStringLiteral("coretext"), QString()), QStringLiteral("core"));
    EXPECT_EQ(value->getString(QStringLiteral("coreother"), QStringLiteral("d")), QString());
    EXPECT_EQ(value->getString(QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(JsonValue, BooleansAreStoredAsVariantTrueAndFalse)
{
    value->setBool(QStringLiteral("yes"), true);
    value->setBool(QStringLiteral("no"), false);
    KJSVariant yes;
    KJSVariant no;
    ASSERT_EQ(value->getValue(QStringLiteral("yes"), &yes), S_OK);
    ASSERT_EQ(value->getValue(QStringLiteral("no"), &no), S_OK);
    EXPECT_EQ(yes.vt(), VT_BOOL);
    EXPECT_EQ(yes.variant().boolVal, VARIANT_TRUE) << "a core reads only -1 as true";
    EXPECT_EQ(no.vt(), VT_BOOL);
    EXPECT_EQ(no.variant().boolVal, VARIANT_FALSE);
}

TEST_F(JsonValue, GetItemsStaysWithinTheKeys)
{
    value->setString(QStringLiteral("b"), QStringLiteral("B"));
    value->setString(QStringLiteral("a"), QStringLiteral("A"));

    KJSVariant keys[3];
    KJSVariant values[3];
    // A marker in the second slot: its type would change if a request for one item wrote further
    // than slot 0.
    keys[1].setInt(-9);
    // "b" was stored before "a", yet slot 0 holds "a": items come out in key order, not in the
    // order of insertion.
    ASSERT_EQ(value->getItems(1, keys, values), S_OK);
    EXPECT_EQ(keys[0].text(), QStringLiteral("a"));
    EXPECT_EQ(values[0].text(), QStringLiteral("A"));
    EXPECT_EQ(keys[1].vt(), VT_I4) << "only the first key is written";

    // Asking for more items than there are keys still succeeds. With two keys, slots 0 and 1 are
    // filled and slot 2 stays as it was.
    ASSERT_EQ(value->getItems(3, keys, values), S_OK);
    EXPECT_EQ(keys[1].text(), QStringLiteral("b"));
    EXPECT_EQ(keys[2].vt(), VT_EMPTY) << "no key beyond the count";

    KJSVariant untouched[1];
    untouched[0].setInt(1);
    // A negative count is accepted as a request for nothing, so the one array can stand in for
    // both outputs here.
    ASSERT_EQ(value->getItems(-1, untouched, untouched), S_OK);
    EXPECT_EQ(untouched[0].vt(), VT_I4);

    // The value shares its buffer with the stored one.
    KJSVariant stored;
    value->getValue(QStringLiteral("a"), &stored);
    EXPECT_EQ(values[0].variant().bstrVal, stored.variant().bstrVal);
}

TEST_F(JsonValue, GetObjectAnswersOnlyJsonValuesAndNullsItsOutPointerOtherwise)
{
    win::ComPtr<IJSONValue> nested;
    ASSERT_EQ(KJSONValue::create(nested.put()), S_OK);
    KJSVariant held;
    held.setUnknown(nested.get());
    value->setVariantValue(QStringLiteral("obj"), held);
    // The local holder lets go, which leaves the stored variant as the container's own claim on
    // the object.
    held.clear();
    value->setInt(QStringLiteral("n"), 1);
    CountedUnknown plain;
    KJSVariant other;
    other.setUnknown(&plain);
    value->setVariantValue(QStringLiteral("plain"), other);
    other.clear();

    // A non-null pattern that is never dereferenced. Finding nullptr afterwards proves that the
    // failing call wrote the pointer; it is set again below for the same reason.
    IJSONValue* out = reinterpret_cast<IJSONValue*>(0x1);
    EXPECT_EQ(value->getObject(QStringLiteral("n"), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<IJSONValue*>(0x1);
    EXPECT_EQ(value->getObject(QStringLiteral("missing"), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(value->getObject(QStringLiteral("plain"), &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(plain.refs(), 2u) << "only the stored reference";
    EXPECT_EQ(value->getObject(QStringLiteral("obj"), nullptr), E_FAIL);

    // AddRef returns the new count, so subtracting 1 gives the count before the probe, and Release
    // undoes it. With nested and the stored variant holding one reference each, before is 2;
    // getObject raises it to 3 and the next probe returns 4, which is before + 2.
    const ULONG before = nested->AddRef() - 1;
    nested->Release();
    ASSERT_EQ(value->getObject(QStringLiteral("obj"), &out), S_OK);
    EXPECT_EQ(out, nested.get());
    EXPECT_EQ(nested->AddRef(), before + 2) << "one more reference, the caller's";
    nested->Release();
    // Takes over the reference getObject handed out and drops it, so the count balances.
    win::ComPtr<IJSONValue>::adopt(out).reset();

    // plain is a local that is destroyed before TearDown runs, so the container has to release it
    // here.
    value.reset();
    EXPECT_EQ(plain.refs(), 1u) << "the container released what it held";
}

TEST_F(JsonValue, PlainVariantsAreCopiedSharedVariantsShareTheirBuffer)
{
    KJSVariant source = text(QStringLiteral("text"));
    // setVariant takes a raw VARIANT and copies its string, while setVariantValue keeps the same
    // buffer. The pointer comparisons below tell the two apart.
    value->setVariant(QStringLiteral("own"), source.variant());
    value->setVariantValue(QStringLiteral("shared"), source);
    KJSVariant own;
    KJSVariant shared;
    value->getValue(QStringLiteral("own"), &own);
    value->getValue(QStringLiteral("shared"), &shared);
    EXPECT_NE(own.variant().bstrVal, source.variant().bstrVal);
    EXPECT_EQ(shared.variant().bstrVal, source.variant().bstrVal);

    // The caller's copy is its own to clear.
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(value->getVariant(QStringLiteral("shared"), &out), S_OK);
    EXPECT_NE(out.bstrVal, source.variant().bstrVal);
    VariantClear(&out);
    EXPECT_EQ(value->getString(QStringLiteral("shared"), QString()), QStringLiteral("text"));

    // Leaves an old value in the output so that VT_EMPTY afterwards shows a failed read clears it.
    // Overwriting the fields is fine because VariantClear has already freed the string.
    out.vt = VT_I4;
    out.lVal = 3;
    EXPECT_EQ(value->getVariant(QStringLiteral("missing"), &out), E_FAIL);
    EXPECT_EQ(out.vt, VT_EMPTY);
    KJSVariant missing = text(QStringLiteral("left over"));
    EXPECT_EQ(value->getValue(QStringLiteral("missing"), &missing), E_FAIL);
    EXPECT_EQ(missing.vt(), VT_EMPTY);
}

TEST_F(JsonValue, InterfacesStoredEitherWayAreReleasedOnce)
{
    CountedUnknown object;
    {
        // A container of its own in an inner scope, so that its end can be observed while object
        // still exists.
        win::ComPtr<IJSONValue> container;
        KJSONValue::create(container.put());
        VARIANT plain;
        VariantInit(&plain);
        plain.vt = VT_UNKNOWN;
        // The raw variant borrows the pointer: no AddRef here and no VariantClear later, so it
        // adds nothing to the count.
        plain.punkVal = &object;
        container->setVariant(QStringLiteral("a"), plain);
        KJSVariant held;
        held.setUnknown(&object);
        container->setVariantValue(QStringLiteral("b"), held);
        container->setValue(QStringLiteral("c"), held);
        held.clear();
        // Four references: the object's initial one plus one each for "a", "b" and "c".
        EXPECT_EQ(object.refs(), 4u);
        container->setInt(QStringLiteral("a"), 1); // a replaced value lets go of its reference
        EXPECT_EQ(object.refs(), 3u);
    }
    EXPECT_EQ(object.refs(), 1u);
}

TEST_F(JsonValue, QueryInterfaceAndCreation)
{
    const IID other = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    for (const IID& iid : {IID_IUnknown, IID_IJSONValue, IID_IJSONValueBase}) {
        void* out = nullptr;
        ASSERT_EQ(value->QueryInterface(iid, &out), S_OK);
        EXPECT_EQ(out, value.get());
        // A successful query adds a reference. Giving it back in each round is what lets the
        // AddRef below answer exactly 2.
        win::ComPtr<IJSONValue>::adopt(static_cast<IJSONValue*>(out)).reset();
    }
    // Starts as a non-null value, its own address, so that the nullptr below must come from the
    // failed query.
    void* out = &out;
    EXPECT_EQ(value->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(value->AddRef(), 2u);
    EXPECT_EQ(value->Release(), 1u);
    EXPECT_EQ(KJSONValue::create(nullptr), E_POINTER);
}

} // namespace
