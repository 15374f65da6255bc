// The formula engine against muparser and against hand-written C++, evaluating the plotter's
// 640 Cartesian samples (x = i * xstep + x1 in float, x from -6.283185308 to 6.283185308):
// "engine" is the evaluator of many samples at once (evaluate, all 640 in one call, compiling
// the tree included), "walk" the tree walked sample by sample (returnvalue).
//
// The hand-written functions apply the engine's rules (plotter/rules.h) operation by
// operation, a float after each, so they give the same floats and the same errors and show
// what the engine costs; before timing, every sample is checked to agree in all three.
// muparser computes in double throughout and has no domain errors, so its results are only
// compared.
//
// Also timed: building the tree of each formula, and building the worst texts of 4096 bytes.
// At the end a table gives ns per evaluation and the ratios.
#include "plotter/evaluate.h"
#include "plotter/fragment.h"
#include "plotter/rules.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const float x1 = -6.283185308f;
const float x2 = 6.283185308f;

std::vector<float> samples() {
    float xstep = (x2 - x1) / 640;
    std::vector<float> xs;
    for (int i = 0; i < 640; i++)
        xs.push_back(static_cast<float>(i) * xstep + x1);
    return xs;
}
const std::vector<float> xs = samples();

// The formulas written by hand in C++ over the engine's rules; err is raised as calculus_err
// would be.
using L = LinearFragment;

struct Formula {
    std::string text;   // for the engine
    std::string mutext; // for muparser
    float (*native)(float x, unsigned char& err);
};

// 1 + 2*(x/8) + 3*(x/8)^2 + ... + 60*(x/8)^59
std::string polynomial() {
    std::string text = "1";
    for (int k = 1; k < 60; k++) {
        text += '+';
        text += std::to_string(k + 1);
        text += "*(x/8)";
        if (k > 1) {
            text += '^';
            text += std::to_string(k);
        }
    }
    return text;
}
float nativepolynomial(float x, unsigned char& err) {
    float sum = 1;
    for (int k = 1; k < 60; k++) {
        float base = divisionrule(x, 8, err);
        sum = sum + static_cast<float>(k + 1) *
                        (k > 1 ? powerrule(base, static_cast<float>(k), err) : base);
    }
    return sum;
}

// (((x*0.99+x^2)*0.99+x^2)...), 200 levels
std::string nested() {
    std::string text = "x";
    for (int k = 0; k < 200; k++)
        text = "(" + text + "*0.99+x^2)";
    return text;
}
float nativenested(float x, unsigned char& err) {
    float v = x;
    for (int k = 0; k < 200; k++)
        v = v * 0.99f + powerrule(x, 2, err);
    return v;
}

// sin(1*x)/1 + sin(2*x)/2 + ... + sin(20*x)/20
std::string sines() {
    std::string text;
    for (int k = 1; k <= 20; k++) {
        if (k > 1)
            text += "+";
        text += "sin(";
        text += std::to_string(k);
        text += "*x)/";
        text += std::to_string(k);
    }
    return text;
}
float nativesines(float x, unsigned char& err) {
    float sum = 0;
    for (int k = 1; k <= 20; k++) {
        float term = divisionrule(functionrule(L::SIN, static_cast<float>(k) * x, err),
                                  static_cast<float>(k), err);
        sum = k > 1 ? sum + term : term;
    }
    return sum;
}

const Formula formulas[] = {
    {"sin(x)*cos(x)", "sin(x)*cos(x)",
     [](float x, unsigned char& err) {
         return functionrule(L::SIN, x, err) * functionrule(L::COS, x, err);
     }},
    {"x^3", "x^3", [](float x, unsigned char& err) { return powerrule(x, 3, err); }},
    {"(x+1)/(x-1)", "(x+1)/(x-1)",
     [](float x, unsigned char& err) { return divisionrule(x + 1, x - 1, err); }},
    {"sqr(abs(x))*exp(0-x/4)", "sqrt(abs(x))*exp(0-x/4)",
     [](float x, unsigned char& err) {
         return functionrule(L::SQR, functionrule(L::ABS, x, err), err) *
                functionrule(L::EXP, 0 - divisionrule(x, 4, err), err);
     }},
    {"sin(sin(sin(x)))", "sin(sin(sin(x)))",
     [](float x, unsigned char& err) {
         return functionrule(L::SIN, functionrule(L::SIN, functionrule(L::SIN, x, err), err), err);
     }},
    {"2*x+3*x^2-4*x^3+x^4/5", "2*x+3*x^2-4*x^3+x^4/5",
     [](float x, unsigned char& err) {
         float a = 2 * x;
         float b = 3 * powerrule(x, 2, err);
         float c = 4 * powerrule(x, 3, err);
         float d = divisionrule(powerrule(x, 4, err), 5, err);
         return a + b - c + d;
     }},
    {"log(x)", "log(x)", [](float x, unsigned char& err) { return functionrule(L::LOG, x, err); }},
    {polynomial(), polynomial(), nativepolynomial},
    {nested(), nested(), nativenested},
    {sines(), sines(), nativesines},
};

// The name a formula is reported by.
std::string name(const Formula& f) {
    if (f.text == polynomial())
        return "60-term polynomial";
    if (f.text == nested())
        return "200 nested";
    if (f.text == sines())
        return "sum of sin(k*x)/k";
    return f.text;
}

// A tree built from a copy of the text, as the plotter builds it.
struct Tree {
    std::string text;
    MainFragment root;
    explicit Tree(std::string s) : text(std::move(s)), root((calculus_err = 0, text.data())) {}
};

void engine(benchmark::State& state, const Formula* f) {
    Tree tree(f->text);
    int n = static_cast<int>(xs.size());
    std::vector<float> value(n);
    std::vector<unsigned char> failed(n);
    for (auto _ : state) {
        evaluate(tree.root, xs.data(), n, value.data(), failed.data());
        benchmark::DoNotOptimize(value.data());
        benchmark::DoNotOptimize(failed.data());
        benchmark::ClobberMemory();
    }
    state.counters["eval"] = benchmark::Counter(static_cast<double>(xs.size()),
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void walk(benchmark::State& state, const Formula* f) {
    Tree tree(f->text);
    for (auto _ : state)
        for (float x : xs) {
            setxxx(x);
            calculus_err = 0;
            benchmark::DoNotOptimize(tree.root.returnvalue());
            benchmark::DoNotOptimize(calculus_err);
        }
    state.counters["eval"] = benchmark::Counter(static_cast<double>(xs.size()),
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void muparser(benchmark::State& state, const Formula* f) {
    double x = 0;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.SetExpr(f->mutext);
    for (auto _ : state)
        for (float v : xs) {
            x = v;
            benchmark::DoNotOptimize(parser.Eval());
        }
    state.counters["eval"] = benchmark::Counter(static_cast<double>(xs.size()),
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void native(benchmark::State& state, const Formula* f) {
    for (auto _ : state)
        for (float x : xs) {
            unsigned char err = 0;
            benchmark::DoNotOptimize(f->native(x, err));
            benchmark::DoNotOptimize(err);
        }
    state.counters["eval"] = benchmark::Counter(static_cast<double>(xs.size()),
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void build(benchmark::State& state, std::string text) {
    std::string copy = text;
    for (auto _ : state) {
        copy.assign(text);
        calculus_err = 0;
        MainFragment root(copy.data());
        benchmark::DoNotOptimize(calculus_err);
    }
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

// Texts of 4096 bytes or just under, shaped to make the building work hardest: as deep as
// possible, as long a sum as possible, or deep with an operator to find at every level.
const std::pair<const char*, std::string> worst[] = {
    {"open parens", repeat("(", 4095) + "x"},
    {"balanced parens", repeat("(", 2047) + "x" + repeat(")", 2048)},
    {"signed groups", repeat("(-", 2047) + "x"},
    {"long sum", repeat("x+", 2047) + "x"},
    {"long power", repeat("x^", 2047) + "x"},
    {"nested sums", repeat("(x+", 1365) + "x"},
    {"nested powers", repeat("x^(", 1365) + "x"},
    {"nested sin()", repeat("sin(", 1023) + "x"},
    {"nested sin", repeat("sin", 1365) + "x"},
    {"factorials", repeat("!", 4095) + "1"},
};

// Whether the engine gives the hand-written results on every sample; prints the comparison
// with muparser.
bool check() {
    bool same = true;
    printf("%-24s %10s %12s %12s\n", "formula", "errors", "vs native", "vs muparser");
    for (const Formula& f : formulas) {
        Tree tree(f.text);
        if (calculus_err) {
            printf("%s: rejected\n", name(f).c_str());
            return false;
        }
        double mx = 0;
        mu::Parser parser;
        parser.DefineVar("x", &mx);
        parser.SetExpr(f.mutext);
        int n = static_cast<int>(xs.size());
        std::vector<float> value(n);
        std::vector<unsigned char> failed(n);
        evaluate(tree.root, xs.data(), n, value.data(), failed.data());
        int errors = 0, differ = 0;
        double worstdiff = 0;
        for (int i = 0; i < n; i++) {
            setxxx(xs[i]);
            calculus_err = 0;
            float y = tree.root.returnvalue();
            unsigned char err = 0;
            float native = f.native(xs[i], err);
            if (err != calculus_err || (!err && std::memcmp(&y, &native, sizeof y) != 0))
                differ++;
            else if (failed[i] != err || (!err && std::memcmp(&y, &value[i], sizeof y) != 0))
                differ++;
            mx = xs[i];
            double m = parser.Eval();
            if (calculus_err) {
                errors++;
            } else if (std::isfinite(m) && m != 0) {
                worstdiff = std::fmax(worstdiff, std::fabs((y - m) / m));
            }
        }
        printf("%-24s %10d %12s %12.2g\n", name(f).c_str(), errors,
               differ ? (std::to_string(differ) + " differ").c_str() : "same", worstdiff);
        same = same && differ == 0;
    }
    printf("(vs native: the engine, the walk and the hand-written code; vs muparser: the largest\n"
           "relative difference where both have a value)\n\n");
    return same;
}

// Keeps each run's time per evaluation and prints the ratios at the end, with their geometric
// means over the formulas run.
class Table : public benchmark::ConsoleReporter {
public:
    Table() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("eval");
            if (it != run.counters.end())
                ns[run.benchmark_name()] = it->second.value * 1e9;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printf("\n%-24s %9s %9s %9s %9s %11s %9s %11s\n", "ns per evaluation", "engine", "walk",
               "muparser", "native", "/ muparser", "/ native", "walk / mup");
        double logmu = 0, lognative = 0, logwalk = 0;
        int count = 0;
        for (const Formula& f : formulas) {
            double e = ns["eval/engine/" + name(f)];
            double w = ns["eval/walk/" + name(f)];
            double m = ns["eval/muparser/" + name(f)];
            double n = ns["eval/native/" + name(f)];
            if (e == 0 || w == 0 || m == 0 || n == 0)
                continue; // not run
            printf("%-24s %9.2f %9.2f %9.2f %9.2f %11.2f %9.2f %11.2f\n", name(f).c_str(), e, w, m,
                   n, e / m, e / n, w / m);
            logmu += std::log(e / m);
            lognative += std::log(e / n);
            logwalk += std::log(w / m);
            count++;
        }
        if (count > 0)
            printf("%-24s %9s %9s %9s %9s %11.2f %9.2f %11.2f\n", "geometric mean", "", "", "", "",
                   std::exp(logmu / count), std::exp(lognative / count), std::exp(logwalk / count));
    }

private:
    std::map<std::string, double> ns;
};

} // namespace

int main(int argc, char** argv) {
    if (!check()) {
        fprintf(stderr, "formula_bench: the engine and the hand-written functions disagree\n");
        return 1;
    }
    for (const Formula& f : formulas) {
        benchmark::RegisterBenchmark(("eval/engine/" + name(f)).c_str(), engine, &f);
        benchmark::RegisterBenchmark(("eval/walk/" + name(f)).c_str(), walk, &f);
        benchmark::RegisterBenchmark(("eval/muparser/" + name(f)).c_str(), muparser, &f);
        benchmark::RegisterBenchmark(("eval/native/" + name(f)).c_str(), native, &f);
    }
    for (const Formula& f : formulas)
        benchmark::RegisterBenchmark(("build/" + name(f)).c_str(), build, f.text);
    for (const auto& [name, text] : worst)
        benchmark::RegisterBenchmark(("build4096/" + std::string(name)).c_str(), build, text)
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    Table table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}
