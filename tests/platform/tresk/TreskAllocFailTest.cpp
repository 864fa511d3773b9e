// Each allocation our contour code makes is made to fail in turn: the exception passes up
// through the operation to the boundary where the clipping library's exceptions are caught,
// as one from the library does, and whatever the operation built before must be freed. The
// global allocation functions of this program are replaced to count and fail. The clipping
// library's own allocations are neither failed nor counted: it does not survive every such
// failure of its own, and what it keeps then is beyond our reach.

#include "platform/gometa/SectChain.h"
#include "platform/gometa/SectLine2d.h"
#include "platform/tresk/Curve.h"
#include "platform/tresk/Loop.h"
#include "platform/tresk/Tresk.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

namespace {

bool g_armed = false;
long g_made = 0;     // counted allocations while armed
long g_live = 0;     // of those, not yet freed
long g_failAt = 0;   // the counted allocation that fails
constexpr std::size_t kHead = 16;
constexpr unsigned kCounted = 0x7e57a110u;

bool FromClippingLibrary(void* caller)
{
    Dl_info info;
    return dladdr(caller, &info) && info.dli_fname && std::strstr(info.dli_fname, "polyclipping");
}

void* Allocate(std::size_t n, void* caller)
{
    const bool counted = g_armed && !FromClippingLibrary(caller);
    if (counted && ++g_made == g_failAt)
        throw std::bad_alloc();
    void* raw = std::malloc(n + kHead);
    if (!raw)
        throw std::bad_alloc();
    *static_cast<unsigned*>(raw) = counted ? kCounted : 0u;
    if (counted)
        ++g_live;
    return static_cast<char*>(raw) + kHead;
}

void Free(void* p) noexcept
{
    if (!p)
        return;
    char* raw = static_cast<char*>(p) - kHead;
    if (*reinterpret_cast<unsigned*>(raw) == kCounted)
        --g_live;
    std::free(raw);
}

} // namespace

// Under the leak checker: what the clipping library keeps when an exception passes through it
// is its own (see above), not a leak of the code under test, which the counts check.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpolyclipping.so\n";
}

void* operator new(std::size_t n) { return Allocate(n, __builtin_return_address(0)); }
void* operator new[](std::size_t n) { return Allocate(n, __builtin_return_address(0)); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace {

nc_Loop* Square(double x, double y, double s, int tag)
{
    return nc_Loop::Create({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}, tag);
}

// Two framed squares side by side in one shape: two outer loops with a hole each.
nc_Loop* Frames(double x, int tag)
{
    nc_Loop* list = nullptr;
    for (double dx : {0.0, 20.0}) {
        list = nc_AddContoursToTail(list, Square(x + dx, 0, 10, tag));
        list = nc_AddContoursToTail(list, Square(x + dx + 2, 2, 6, tag));
    }
    return list;
}

} // namespace

TEST(TreskAllocFail, OperationsFreeWhatTheyBuiltWhenAnAllocationFails)
{
    struct Case
    {
        const char* name;
        // Makes the input (not counted), then runs the operation (counted).
        std::function<std::function<nc_Loop*()>()> prepare;
    };
    const Case cases[] = {
        {"weld", [] {
             nc_Loop* in = nc_AddContoursToTail(Frames(0, 0), Frames(5, 1));
             return std::function<nc_Loop*()>([in] { return nc_Loop::WeldContours(in); });
         }},
        {"subtract", [] {
             nc_Loop* a = Frames(0, 0);
             nc_Loop* b = Square(4, 4, 30, 1);
             return std::function<nc_Loop*()>([a, b] { return nc_Loop::SubtractContours(a, b); });
         }},
        {"intersect", [] {
             nc_Loop* in = nc_AddContoursToTail(Frames(0, 0), Square(-1, -1, 40, 1));
             return std::function<nc_Loop*()>([in] { return nc_Loop::InterSectContours(in); });
         }},
        {"rebuild of three shapes", [] {
             nc_Loop* in = nc_AddContoursToTail(nc_AddContoursToTail(Frames(0, 0), Frames(100, 1)), Frames(200, 2));
             return std::function<nc_Loop*()>([in] { return nc_Loop::RebuildContour(in, 0); });
         }},
        {"offset", [] {
             // A shrinking dumbbell falls apart into two loops.
             std::shared_ptr<nc_Loop> l(nc_Loop::Create({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 11}, {10, 11},
                                                          {10, 21}, {0, 21}, {0, 11}, {4, 11}, {4, 10}, {0, 10}}),
                                        [](nc_Loop* p) { nc_DeleteContours(p); });
             return std::function<nc_Loop*()>([l] { return l->OffsetContour(1, 1.5, 3); });
         }},
        {"loops of a crossing curve", [] {
             // A figure eight, its crossings found before counting starts.
             const Pt2d pts[] = {{0, 0}, {10, 10}, {20, 0}, {30, 10}, {30, 0}, {20, 10}, {10, 0}, {0, 10}, {0, 0}};
             CSectChain chain;
             chain.AddSectToTail(new CSectLine2d(9, pts));
             std::shared_ptr<nc_Curve> curve(new nc_Curve(chain));
             curve->BreakByIntersection();
             return std::function<nc_Loop*()>([curve] { return curve->BulidLoop(); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int failures = 0;
        for (long failAt = 1;; ++failAt) {
            std::function<nc_Loop*()> op = c.prepare();
            g_made = g_live = 0;
            g_failAt = failAt;
            g_armed = true;
            nc_Loop* result = op();
            nc_DeleteContours(result);
            op = nullptr;
            g_armed = false;
            const bool failed = g_made >= failAt;
            if (g_live != 0) {
                ++failures;
                ADD_FAILURE() << "allocation " << failAt << " failed, " << g_live << " blocks left";
            }
            if (!failed) {
                EXPECT_GT(failAt, 1);
                break;
            }
        }
        EXPECT_EQ(failures, 0);
    }
}
