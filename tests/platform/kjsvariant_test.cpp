/*
 * Checks who owns what inside KJSVariant, the wrapper around a Windows VARIANT. Copy construction
 * shares a string buffer while assignment allocates a new one; arrays are duplicated in both
 * cases, and interfaces are reference counted. adopt() and detach() move a value in from and out
 * to a plain VARIANT, which leaves the giving side empty. The fixture compares live strings and
 * arrays before and after each test, so a missing or doubled release shows up even when the values
 * looked right.
 */
#include "support/ambreltest.h"
#include "support/countedunknown.h"

#include "testing/oletesting.h"
#include "vmolite/web/kjsvariant.h"

#include <QString>

using namespace testsupport;

namespace {

class JsVariant : public AmbrelTest
{
protected:
    void TearDown() override
    {
        platform::testing::resetOle();
        EXPECT_EQ(platform::testing::liveStringCount(), m_strings) << "a string leaked or was freed twice";
        EXPECT_EQ(platform::testing::liveArrayCount(), m_arrays) << "an array leaked or was freed twice";
        AmbrelTest::TearDown();
    }

    // Taken at construction, these are the baseline that TearDown compares with.
    const int m_strings = platform::testing::liveStringCount();
    const int m_arrays = platform::testing::liveArrayCount();
};

KJSVariant textVariant(const QString& text)
{
    KJSVariant v;
    v.setString(text);
    return v;
}

QString textOf(const OLECHAR* text)
{
    // A null pointer gets a text of its own, so a failed check shows it apart from an empty
    // string.
    return text ? QString::fromUtf16(text) : QStringLiteral("<null>");
}

TEST_F(JsVariant, CopyConstructionSharesTheBufferAssignmentMakesItsOwn)
{
    KJSVariant source = textVariant(QStringLiteral("shared"));
    // It lives on the heap so that the test can choose the moment of its destruction, after the
    // source was cleared.
    auto* shared = new KJSVariant(source);
    EXPECT_EQ(shared->variant().bstrVal, source.variant().bstrVal);

    KJSVariant assigned;
    assigned = source;
    EXPECT_NE(assigned.variant().bstrVal, source.variant().bstrVal);
    EXPECT_EQ(assigned.text(), QStringLiteral("shared"));

    // Clearing one never frees a buffer another still uses.
    source.clear();
    EXPECT_EQ(shared->text(), QStringLiteral("shared"));
    delete shared;
    EXPECT_EQ(assigned.text(), QStringLiteral("shared"));
}

TEST_F(JsVariant, SelfAssignmentKeepsTheValue)
{
    KJSVariant v = textVariant(QStringLiteral("self"));
    // Going through a reference keeps the compiler from warning about plain self-assignment.
    KJSVariant& same = v;
    v = same;
    EXPECT_EQ(v.text(), QStringLiteral("self"));
    // The right side is the plain VARIANT inside the target itself. Clearing the target before
    // copying would destroy the value that is about to be copied.
    v = same.variant();
    EXPECT_EQ(v.text(), QStringLiteral("self"));
    v = std::move(same);
    EXPECT_EQ(v.text(), QStringLiteral("self"));
}

TEST_F(JsVariant, InterfaceReferencesComeBackAfterEveryCopyAndClear)
{
    // The object counts one reference for itself from the start, so the first holder brings it to
    // 2 and the end of the block must bring it back to 1.
    CountedUnknown object;
    {
        KJSVariant v;
        v.setUnknown(&object);
        EXPECT_EQ(object.refs(), 2u);
        KJSVariant copied(v);
        EXPECT_EQ(object.refs(), 3u);
        KJSVariant assigned;
        assigned = v;
        EXPECT_EQ(object.refs(), 4u);
        KJSVariant moved(std::move(copied));
        // The count stays at 4, for the object itself, v, assigned and moved, because the move
        // took over the reference of copied.
        EXPECT_EQ(object.refs(), 4u);
        assigned.clear();
        EXPECT_EQ(object.refs(), 3u);

        // Adopting takes the plain VARIANT's reference over.
        VARIANT plain;
        VariantInit(&plain);
        plain.vt = VT_DISPATCH;
        plain.pdispVal = &object;
        // The plain VARIANT needs a reference of its own to give away. It raises the count from 3
        // to 4, and adopting must leave it there.
        object.AddRef();
        KJSVariant adopted;
        adopted.adopt(&plain);
        EXPECT_EQ(plain.vt, VT_EMPTY);
        EXPECT_EQ(object.refs(), 4u);
        EXPECT_EQ(adopted.asUnknown(), &object);

        // Detaching moves it into the caller's VARIANT.
        VARIANT out;
        VariantInit(&out);
        moved.detach(&out);
        EXPECT_EQ(moved.vt(), VT_EMPTY);
        EXPECT_EQ(object.refs(), 4u);
        VariantClear(&out);
        // Clearing the caller's VARIANT drops the detached reference; the object itself, v and
        // adopted remain.
        EXPECT_EQ(object.refs(), 3u);
    }
    EXPECT_EQ(object.refs(), 1u);
}

TEST_F(JsVariant, ArraysAreCopiedNotShared)
{
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = VT_SAFEARRAY;
    plain.parray = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    // Counted after the array was made, so this number includes the one that held takes over.
    const int arrays = platform::testing::liveArrayCount();
    KJSVariant held;
    held.adopt(&plain);
    {
        KJSVariant copied(held);
        KJSVariant assigned;
        assigned = held;
        EXPECT_NE(copied.variant().parray, held.variant().parray);
        EXPECT_NE(assigned.variant().parray, held.variant().parray);
        // One new array for the copy and one for the assignment; both are gone when the block
        // ends.
        EXPECT_EQ(platform::testing::liveArrayCount(), arrays + 2);
    }
    EXPECT_EQ(platform::testing::liveArrayCount(), arrays);
}

TEST_F(JsVariant, AsStringAnswersTextOnlyForStrings)
{
    KJSVariant number;
    number.setInt(5);
    EXPECT_EQ(textOf(number.asString()), QStringLiteral("5"));
    EXPECT_EQ(number.vt(), VT_BSTR) << "converted in place";

    KJSVariant flag;
    flag.setBool(true);
    // The usual conversion of a true VARIANT_BOOL gives "-1", so the script spelling needs
    // separate handling.
    EXPECT_EQ(textOf(flag.asString()), QStringLiteral("true"));

    KJSVariant coreText;
    coreText.setCoreBuffer(0x800D, u"core", 4);
    const OLECHAR* buffer = coreText.variant().bstrVal;
    EXPECT_EQ(coreText.asString(), buffer) << "the core's text kind is answered as it stands";

    VARIANT other;
    VariantInit(&other);
    other.vt = 0x8001;
    KJSVariant coreOther(other);
    EXPECT_EQ(coreOther.asString(), nullptr);

    // These are five UTF-8 bytes for three characters. Read as wide text they would come out as
    // garbage.
    static char utf8[] = "\xc3\xa9t\xc3\xa9";
    VARIANT narrow;
    VariantInit(&narrow);
    narrow.vt = VT_LPSTR;
    narrow.pszVal = utf8;
    KJSVariant lpstr(narrow);
    EXPECT_EQ(textOf(lpstr.asString()), QStringLiteral("\u00e9t\u00e9"))
        << "8-bit text is converted, not read wide";

    KJSVariant referenced = textVariant(QStringLiteral("x"));
    VARIANT byref;
    VariantInit(&byref);
    byref.vt = VT_BYREF | VT_BSTR;
    byref.byref = &referenced;
    KJSVariant pointer(byref);
    EXPECT_EQ(pointer.asString(), nullptr) << "a reference is no string";

    KJSVariant null;
    null.setNull();
    EXPECT_EQ(null.asString(), nullptr);

    KJSVariant nullText;
    // The length must be ignored when the pointer is null; the result is a string variant without
    // a buffer.
    nullText.setString(nullptr, 3);
    EXPECT_EQ(nullText.vt(), VT_BSTR);
    EXPECT_EQ(nullText.asString(), nullptr);
}

TEST_F(JsVariant, OutOfMemoryLeavesAnErrorValueNotAFailure)
{
    KJSVariant source = textVariant(QStringLiteral("abc"));
    // The next string allocation will fail. The copy construction doesn't use that failure up, so
    // it strikes the assignment.
    platform::testing::failStringAllocations(1);
    KJSVariant shared(source); // no allocation: the buffer is shared
    EXPECT_EQ(shared.text(), QStringLiteral("abc"));
    KJSVariant assigned;
    assigned = source;
    // Assignment has no result to report with, so the failure is kept as an error code in the
    // value itself.
    EXPECT_EQ(assigned.vt(), VT_ERROR);
    EXPECT_EQ(assigned.variant().scode, E_OUTOFMEMORY);

    platform::testing::failStringAllocations(1);
    KJSVariant set;
    set.setString(u"xyz", 3);
    EXPECT_EQ(set.vt(), VT_ERROR);
    EXPECT_EQ(set.variant().scode, E_OUTOFMEMORY);

    platform::testing::failStringAllocations(1);
    KJSVariant number;
    number.setInt(5);
    EXPECT_EQ(number.asString(), nullptr);
    EXPECT_EQ(number.vt(), VT_I4) << "a failed conversion leaves the value";
}

TEST_F(JsVariant, AdoptTakesTheBufferOverWithoutCopying)
{
    VARIANT plain;
    VariantInit(&plain);
    plain.vt = VT_BSTR;
    plain.bstrVal = SysAllocStringLen(u"own", 3);
    // The pointer is kept because adopt() empties the plain VARIANT.
    BSTR buffer = plain.bstrVal;
    KJSVariant v;
    v.adopt(&plain);
    EXPECT_EQ(v.variant().bstrVal, buffer);
    EXPECT_EQ(plain.vt, VT_EMPTY);
}

TEST_F(JsVariant, DetachHandsTheCallerItsOwnCopy)
{
    KJSVariant v = textVariant(QStringLiteral("out"));
    // This copy shares v's buffer, so detach() can't hand that buffer out: the caller's
    // VariantClear would free it while the sibling still uses it.
    KJSVariant sibling(v);
    VARIANT out;
    VariantInit(&out);
    v.detach(&out);
    EXPECT_EQ(v.vt(), VT_EMPTY);
    ASSERT_EQ(out.vt, VT_BSTR);
    EXPECT_NE(out.bstrVal, sibling.variant().bstrVal);
    VariantClear(&out);
    EXPECT_EQ(sibling.text(), QStringLiteral("out"));

    // The core's owner-held text: the caller's copy outlives the variant.
    KJSVariant core;
    core.setCoreBuffer(0x800D, u"core", 4);
    VARIANT coreOut;
    VariantInit(&coreOut);
    core.detach(&coreOut);
    // Replacing the variant's value drops its own text, so what is read next can come only from
    // the caller's copy.
    core = textVariant(QStringLiteral("other"));
    ASSERT_EQ(coreOut.vt, 0x800D);
    EXPECT_EQ(QString::fromUtf16(coreOut.bstrVal, int(SysStringLen(coreOut.bstrVal))),
              QStringLiteral("core"));
    // The copy is freed as a string directly, because its type is not one that VariantClear knows.
    SysFreeString(coreOut.bstrVal);

    KJSVariant block;
    // The middle unit is zero, so a copy that stopped at the first terminator would lose the last
    // unit. The length has to be carried along.
    block.setCoreBuffer(0x8007, u"\x0001\x0000\x0002", 3);
    VARIANT blockOut;
    VariantInit(&blockOut);
    block.detach(&blockOut);
    ASSERT_EQ(blockOut.vt, 0x8007);
    ASSERT_EQ(SysStringLen(blockOut.bstrVal), 3u);
    EXPECT_EQ(blockOut.bstrVal[2], 2);
    SysFreeString(blockOut.bstrVal);
}

TEST_F(JsVariant, ChangeTypeAndAsUnknown)
{
    KJSVariant v = textVariant(QStringLiteral("zzz"));
    // The text is no number, so the conversion fails and must leave the value as it was.
    EXPECT_EQ(v.changeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(v.text(), QStringLiteral("zzz"));

    KJSVariant other;
    other.setInt(3);
    // With a second argument the value converted is that one, and the result replaces what v held.
    EXPECT_EQ(v.changeType(VT_BSTR, &other.variant()), S_OK);
    EXPECT_EQ(v.text(), QStringLiteral("3"));

    CountedUnknown object;
    KJSVariant held;
    held.setUnknown(&object);
    VARIANT reference;
    VariantInit(&reference);
    // This variant only points to another one; asUnknown() has to follow the pointer to find the
    // interface.
    reference.vt = VT_BYREF | VT_VARIANT;
    reference.pvarVal = const_cast<VARIANT*>(&held.variant());
    KJSVariant byref(reference);
    EXPECT_EQ(byref.asUnknown(), &object);
    EXPECT_EQ(object.refs(), 2u) << "asUnknown borrows";
    KJSVariant number;
    number.setInt(1);
    EXPECT_EQ(number.asUnknown(), nullptr);
}

} // namespace
