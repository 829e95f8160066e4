/*
 * Tests VARIANT, BSTR and SAFEARRAY handling together with the ComPtr smart pointer. The fixture
 * compares the numbers of live strings and arrays before and after each test, so a test has to
 * free whatever it allocates even when its subject is something else. Interface lifetimes are
 * followed separately, through the reference count of a CountedUnknown.
 */
#include "support/ambreltest.h"
#include "support/countedunknown.h"

#include "testing/oletesting.h"
#include "win/comptr.h"
#include "win/oleauto.h"

#include <QString>

#include <functional>

using namespace testsupport;

namespace {

class OleAuto : public AmbrelTest
{
protected:
    void TearDown() override
    {
        platform::testing::resetOle();
        EXPECT_EQ(platform::testing::liveStringCount(), m_strings) << "a string leaked or was freed twice";
        EXPECT_EQ(platform::testing::liveArrayCount(), m_arrays) << "an array leaked or was freed twice";
        AmbrelTest::TearDown();
    }

    // These initializers run when the fixture is built, before the test body. Comparing against
    // them, not against zero, keeps strings that were alive earlier from being blamed on this
    // test.
    const int m_strings = platform::testing::liveStringCount();
    const int m_arrays = platform::testing::liveArrayCount();
};

constexpr IID kOtherId = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// The caller owns the result and must free it or hand it to a VARIANT that is cleared later. The
// length is passed along, so embedded NULs survive.
BSTR bstr(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.utf16()), UINT(text.size()));
}

QString textOf(BSTR text)
{
    return QString::fromUtf16(text, int(SysStringLen(text)));
}

// A short description of a value: "I4:5", "BSTR:5", "BOOL:-1".
QString describe(const VARIANT& v)
{
    switch (v.vt) {
    case VT_EMPTY:
        return QStringLiteral("EMPTY");
    case VT_I4:
        return QStringLiteral("I4:%1").arg(v.lVal);
    case VT_I8:
        return QStringLiteral("I8:%1").arg(v.llVal);
    case VT_R8:
        return QStringLiteral("R8:%1").arg(v.dblVal, 0, 'g', 17);
    case VT_BOOL:
        return QStringLiteral("BOOL:%1").arg(v.boolVal);
    case VT_BSTR:
        return QStringLiteral("BSTR:") + textOf(v.bstrVal);
    default:
        return QStringLiteral("vt %1").arg(v.vt);
    }
}

// One row of the conversion table: make fills an already initialized source, and to is the
// requested type. The result is compared in the notation of describe().
struct Conversion
{
    const char* name;
    std::function<void(VARIANT*)> make;
    VARTYPE to;
    HRESULT hr;
    QString result; // when hr is S_OK
};

void i4(VARIANT* v, LONG value)
{
    v->vt = VT_I4;
    v->lVal = value;
}

void r8(VARIANT* v, double value)
{
    v->vt = VT_R8;
    v->dblVal = value;
}

// Overwrites without clearing, so the VARIANT must not own anything at this point, or that value
// would leak.
void text(VARIANT* v, const QString& value)
{
    v->vt = VT_BSTR;
    v->bstrVal = bstr(value);
}

TEST_F(OleAuto, ConversionTable)
{
    // Static storage lets the captureless lambda below use the array, and it is not const because
    // it is assigned to pszVal.
    static char utf8[] = "h\xc3\xa9llo";
    // Has to outlive the loop over the rows, since the by-reference row stores only its address.
    VARIANT referenced;
    VariantInit(&referenced);
    i4(&referenced, 5);

    const Conversion rows[] = {
        {"int to text", [](VARIANT* v) { i4(v, 5); }, VT_BSTR, S_OK, "BSTR:5"},
        {"negative int64 to text",
         [](VARIANT* v) {
             v->vt = VT_I8;
             v->llVal = -7;
         },
         VT_BSTR, S_OK, "BSTR:-7"},
        {"double to text, no locale", [](VARIANT* v) { r8(v, 2.5); }, VT_BSTR, S_OK, "BSTR:2.5"},
        {"double to shortest text", [](VARIANT* v) { r8(v, 0.1); }, VT_BSTR, S_OK, "BSTR:0.1"},
        {"bool to text",
         [](VARIANT* v) {
             v->vt = VT_BOOL;
             v->boolVal = VARIANT_TRUE;
         },
         VT_BSTR, S_OK, "BSTR:true"},
        {"text to int", [](VARIANT* v) { text(v, "42"); }, VT_I4, S_OK, "I4:42"},
        {"text with spaces to int", [](VARIANT* v) { text(v, " 7 "); }, VT_I4, S_OK, "I4:7"},
        {"half rounds to even", [](VARIANT* v) { text(v, "2.5"); }, VT_I4, S_OK, "I4:2"},
        {"other half rounds up to even", [](VARIANT* v) { r8(v, 3.5); }, VT_I4, S_OK, "I4:4"},
        {"negative half", [](VARIANT* v) { r8(v, -2.5); }, VT_I4, S_OK, "I4:-2"},
        {"exponent text to double", [](VARIANT* v) { text(v, "1e3"); }, VT_R8, S_OK, "R8:1000"},
        {"no number", [](VARIANT* v) { text(v, "zzz"); }, VT_I4, DISP_E_TYPEMISMATCH, {}},
        {"word true, any case", [](VARIANT* v) { text(v, "TRUE"); }, VT_BOOL, S_OK, "BOOL:-1"},
        {"numeric text to bool", [](VARIANT* v) { text(v, "0"); }, VT_BOOL, S_OK, "BOOL:0"},
        {"no bool", [](VARIANT* v) { text(v, "zzz"); }, VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {"int to bool", [](VARIANT* v) { i4(v, -3); }, VT_BOOL, S_OK, "BOOL:-1"},
        {"int64 beyond int32",
         [](VARIANT* v) {
             v->vt = VT_I8;
             // One more than the largest 32-bit value, 2147483647.
             v->llVal = 2147483648LL;
         },
         VT_I4,
         DISP_E_OVERFLOW,
         {}},
        {"huge double to int64", [](VARIANT* v) { r8(v, 1e300); }, VT_I8, DISP_E_OVERFLOW, {}},
        {"empty to text", [](VARIANT*) {}, VT_BSTR, S_OK, "BSTR:"},
        {"empty to int", [](VARIANT*) {}, VT_I4, S_OK, "I4:0"},
        {"null to text", [](VARIANT* v) { v->vt = VT_NULL; }, VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {"error to int",
         [](VARIANT* v) {
             v->vt = VT_ERROR;
             v->scode = E_FAIL;
         },
         VT_I4,
         DISP_E_TYPEMISMATCH,
         {}},
        {"int is no interface", [](VARIANT* v) { i4(v, 1); }, VT_UNKNOWN, DISP_E_TYPEMISMATCH, {}},
        {"core kind as source", [](VARIANT* v) { v->vt = 0x8001; }, VT_BSTR, DISP_E_BADVARTYPE, {}},
        {"core kind as target", [](VARIANT* v) { i4(v, 1); }, 0x8002, DISP_E_BADVARTYPE, {}},
        {"UTF-8 C string",
         [](VARIANT* v) {
             v->vt = VT_LPSTR;
             v->pszVal = utf8;
         },
         VT_BSTR, S_OK, QStringLiteral("BSTR:h\u00e9llo")},
        {"through a reference",
         [&referenced](VARIANT* v) {
             // The source holds just a pointer to another VARIANT. The conversion has to follow it
             // and see the I4 value 5.
             v->vt = VT_BYREF | VT_VARIANT;
             v->pvarVal = &referenced;
         },
         VT_BSTR, S_OK, "BSTR:5"},
    };
    for (const Conversion& row : rows) {
        VARIANT src;
        VariantInit(&src);
        row.make(&src);
        VARIANT dst;
        VariantInit(&dst);
        // The target starts out empty, which is what lets the failing rows check that it was not
        // touched.
        const HRESULT hr = VariantChangeType(&dst, &src, 0, row.to);
        EXPECT_EQ(hr, row.hr) << row.name;
        if (row.hr == S_OK)
            EXPECT_EQ(describe(dst), row.result) << row.name;
        else
            EXPECT_EQ(dst.vt, VT_EMPTY) << row.name << ": a failed conversion leaves the target as it was";
        VariantClear(&dst);
        // By-reference and C string sources point at storage that this function owns, and the core
        // kinds are refused by VariantClear. Other sources may own a string, which would show up
        // in the fixture's count if it were not freed here.
        if (src.vt != (VT_BYREF | VT_VARIANT) && src.vt != VT_LPSTR && !isCoreKind(src.vt))
            VariantClear(&src);
    }
}

TEST_F(OleAuto, ConversionIntoItselfReplacesTheValueAndFailureKeepsIt)
{
    VARIANT v;
    VariantInit(&v);
    text(&v, "12");
    // Source and target are the same object, so the old string must be read before it is freed,
    // and freed before its pointer is lost. The fixture's string count covers the second half.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(describe(v), "I4:12");

    text(&v, "zzz");
    BSTR before = v.bstrVal;
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_R8), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(v.vt, VT_BSTR);
    // Comparing the pointer, not the text, proves that the original string stayed in place and was
    // not replaced by an equal copy.
    EXPECT_EQ(v.bstrVal, before);
    VariantClear(&v);
}

TEST_F(OleAuto, StringsAreReadByLengthNotToTheFirstNul)
{
    // Four characters with a NUL in second place. Code that stops at the NUL would see just "1".
    const OLECHAR raw[] = {u'1', 0, u' ', u'2'};
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(raw, 4);
    ASSERT_EQ(SysStringLen(v.bstrVal), 4u);
    EXPECT_EQ(v.bstrVal[4], 0) << "terminated after its length";

    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    // The copy has a buffer of its own, so both VARIANTs are cleared at the end without freeing
    // the same string twice.
    EXPECT_NE(copy.bstrVal, v.bstrVal);
    ASSERT_EQ(SysStringLen(copy.bstrVal), 4u);
    EXPECT_EQ(copy.bstrVal[3], u'2');

    // "1" followed by more text is not the number 1.
    VARIANT number;
    VariantInit(&number);
    EXPECT_EQ(VariantChangeType(&number, &v, 0, VT_I4), DISP_E_TYPEMISMATCH);

    EXPECT_EQ(SysStringLen(nullptr), 0u);
    // A null source with a length gives a string of that many zero characters, which the caller
    // can fill in.
    BSTR zeroed = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(zeroed[0] | zeroed[1] | zeroed[2], 0);
    SysFreeString(zeroed);
    SysFreeString(nullptr);
    VariantClear(&copy);
    VariantClear(&v);
}

TEST_F(OleAuto, FailedStringAllocationIsReportedAndLeavesTargetsAlone)
{
    VARIANT v;
    VariantInit(&v);
    text(&v, "abc");
    VARIANT dst;
    VariantInit(&dst);
    i4(&dst, 9);

    // Makes the next string allocation fail, which is the one VariantCopy needs. The integer 9 in
    // the target has to survive, so the copy must be made before the old value is dropped.
    platform::testing::failStringAllocations(1);
    EXPECT_EQ(VariantCopy(&dst, &v), E_OUTOFMEMORY);
    EXPECT_EQ(describe(dst), "I4:9");
    // Only the next allocation failed.
    EXPECT_EQ(VariantCopy(&dst, &v), S_OK);
    EXPECT_EQ(describe(dst), "BSTR:abc");

    // Two failures are queued: the conversion uses up the first and the direct allocation below
    // the second. If the conversion allocated more than once, that later call would succeed and
    // the test would fail.
    platform::testing::failStringAllocations(2);
    VARIANT n;
    VariantInit(&n);
    i4(&n, 5);
    EXPECT_EQ(VariantChangeType(&dst, &n, 0, VT_BSTR), E_OUTOFMEMORY);
    EXPECT_EQ(describe(dst), "BSTR:abc");
    EXPECT_EQ(SysAllocStringLen(u"x", 1), nullptr);
    VariantClear(&dst);
    VariantClear(&v);
}

TEST_F(OleAuto, InterfaceValuesHoldExactlyOneReferenceEach)
{
    CountedUnknown object;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = &object;
    // The object starts with one reference of its own and the VARIANT adds a second. Assigning
    // punkVal does not count by itself, yet VariantClear will release.
    object.AddRef(); // the variant's

    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(object.refs(), 3u);

    VARIANT unknown;
    VariantInit(&unknown);
    ASSERT_EQ(VariantChangeType(&unknown, &copy, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(object.refs(), 4u);

    VARIANT dispatch;
    VariantInit(&dispatch);
    dispatch.vt = VT_DISPATCH;
    dispatch.pdispVal = &object;
    // Brings the count to 5: the object's own, v, copy, unknown and now dispatch. Converting to
    // VT_UNKNOWN then adds the sixth for fromDispatch.
    object.AddRef();
    VARIANT fromDispatch;
    VariantInit(&fromDispatch);
    ASSERT_EQ(VariantChangeType(&fromDispatch, &dispatch, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(fromDispatch.vt, VT_UNKNOWN);
    EXPECT_EQ(object.refs(), 6u);

    // Two elements from lower bound 0, so 0 and 1 are valid indexes and 2 is the first one
    // outside.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    ASSERT_NE(array, nullptr);
    const LONG first = 0;
    ASSERT_EQ(SafeArrayPutElement(array, &first, &v), S_OK);
    SAFEARRAY* arrayCopy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array, &arrayCopy), S_OK);
    // Storing the element took one reference and copying the array another, 6 + 2 = 8. Destroying
    // both arrays gives these back.
    EXPECT_EQ(object.refs(), 8u);
    const LONG outside = 2;
    VARIANT item;
    VariantInit(&item);
    EXPECT_EQ(SafeArrayGetElement(array, &outside, &item), DISP_E_BADINDEX);
    SafeArrayDestroy(arrayCopy);
    SafeArrayDestroy(array);

    // Five VARIANTs release one reference each, which takes 6 down to the 1 that the object began
    // with.
    for (VARIANT* held : {&v, &copy, &unknown, &dispatch, &fromDispatch})
        VariantClear(held);
    EXPECT_EQ(object.refs(), 1u);
}

TEST_F(OleAuto, TheCoresOwnKindsAreNeverClearedOrCopied)
{
    BSTR buffer = bstr("core");
    const int strings = platform::testing::liveStringCount();
    VARIANT v;
    VariantInit(&v);
    // A kind with the 0x8000 bit set, like 0x8001 and 0x8002 in the conversion table. The ordinary
    // functions must refuse it and leave the value alone.
    v.vt = 0x800D;
    v.bstrVal = buffer;

    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    EXPECT_EQ(v.vt, 0x800D);
    EXPECT_EQ(v.bstrVal, buffer);
    VARIANT copy;
    VariantInit(&copy);
    EXPECT_EQ(VariantCopy(&copy, &v), DISP_E_BADVARTYPE);
    EXPECT_EQ(copy.vt, VT_EMPTY);
    EXPECT_EQ(platform::testing::liveStringCount(), strings);
    // The refused VariantClear left the string alive, so the test frees it directly.
    SysFreeString(buffer);
}

TEST_F(OleAuto, ComPtrReleasesOnceAndQueriesIntoANewOwner)
{
    CountedUnknown object;
    {
        // share() adds a reference for the new owner, whereas adopt() further down takes over one
        // that the caller already holds.
        win::ComPtr<IUnknown> shared = win::ComPtr<IUnknown>::share(&object);
        EXPECT_EQ(object.refs(), 2u);
        win::ComPtr<IUnknown> copy = shared;
        EXPECT_EQ(object.refs(), 3u);
        // A move hands the reference over, so the count stays at 3 and the source becomes empty.
        win::ComPtr<IUnknown> moved = std::move(copy);
        EXPECT_EQ(object.refs(), 3u);
        EXPECT_FALSE(copy);

        win::ComPtr<IDispatch> dispatch = shared.query<IDispatch>(IID_IDispatch);
        ASSERT_TRUE(dispatch);
        EXPECT_EQ(object.refs(), 4u);
        // An identifier the object does not answer to gives an empty pointer and must not leave a
        // reference behind.
        win::ComPtr<IDispatch> none = shared.query<IDispatch>(kOtherId);
        EXPECT_FALSE(none);
        EXPECT_EQ(object.refs(), 4u);

        object.AddRef();
        win::ComPtr<IUnknown> adopted = win::ComPtr<IUnknown>::adopt(&object);
        EXPECT_EQ(object.refs(), 5u);
        adopted = shared; // the adopted reference goes, a shared one comes
        EXPECT_EQ(object.refs(), 5u);
    }
    // Leaving the block destroys shared, moved, dispatch and adopted, which hold one reference
    // each: 5 - 4 = 1.
    EXPECT_EQ(object.refs(), 1u);
}

} // namespace
