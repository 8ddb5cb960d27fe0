// One pass of the animation processor over 1,000 tweening objects (each a looping ease-in-and-out tween
// of its local x position with its own duration and range), against the same easing math over a plain
// array that writes plain floats. Checksum: the sum of the x positions, in hundredths, after 90 steps of
// 1/60 s from the start, taken after the timed loop on both sides.
#include "engine/app/AppRoot.h"
#include "engine/components/AnimationComponent.h"
#include "engine/core/ObjectTracker.h"
#include "engine/core/TimeManager.h"
#include "engine/processors/AnimationProcessor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/setup/AppRootSetup.h"
#include "tests/support/SceneBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kObjects = 1000;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kChecksumSteps = 90;

float DurationOf(int i)
{
    return 1.0f + static_cast<float>(i % 7) * 0.25f;
}

float StartOf(int i)
{
    return static_cast<float>(i % 100);
}

float EndOf(int i)
{
    return StartOf(i) + 100.0f;
}

double Checksum(double sum)
{
    return static_cast<double>(std::llround(sum * 100.0));
}

struct PlainTween
{
    float time;
    float duration;
    float start;
    float end;
    float x;
};

// The same progress and easing as the component's loop of type "Ease In and Out".
void StepPlain(std::vector<PlainTween>& tweens)
{
    for (PlainTween& tween : tweens)
    {
        tween.time += kStep;
        const float elapsed = tween.time;
        float p = elapsed / tween.duration;
        if (!(elapsed < tween.duration && std::fabs(elapsed - tween.duration) >= 1e-5f))
        {
            p = std::fmod(elapsed, tween.duration) / tween.duration;
        }
        const float w = p * p * (3.0f - 2.0f * p);
        tween.x = (1.0f - w) * tween.start + w * tween.end;
    }
}

void AnimationProcessorBaseline(benchmark::State& state)
{
    std::vector<PlainTween> tweens(kObjects);
    auto reset = [&tweens]
    {
        for (int i = 0; i < kObjects; ++i)
        {
            tweens[static_cast<size_t>(i)] = {0.0f, DurationOf(i), StartOf(i), EndOf(i), 0.0f};
        }
    };
    reset();
    for (auto _ : state)
    {
        StepPlain(tweens);
        benchmark::DoNotOptimize(tweens.data());
        benchmark::ClobberMemory();
    }
    reset();
    for (int s = 0; s < kChecksumSteps; ++s)
    {
        StepPlain(tweens);
    }
    double sum = 0.0;
    for (const PlainTween& tween : tweens)
    {
        sum += tween.x;
    }
    state.counters["checksum"] = Checksum(sum);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

struct Setup
{
    Tvr::Handle<Tvr::Scene> scene;
    Tvr::Handle<Tvr::AnimationProcessor> processor;
    std::vector<Tvr::Handle<Tvr::GameObject>> objects;
    std::vector<Tvr::Handle<Tvr::AnimationComponent>> tweens;
};

Setup& GetSetup()
{
    // Player 0's instance, as in a game. One frame step sets the default clock's delta, which every pass
    // then reads.
    static Setup* sSetup = []
    {
        auto* setup = new Setup();
        Tvr::Handle<Tvr::AppRoot> root = Tvr::GetPlayerRoot(true, 0);
        const int pool = root->GetPool();
        root->GetTimeManager()->SetFixedDelta(kStep);
        root->GetTimeManager()->NextFrame();
        // The current scene, as in a game: objects reach only the current scene's processors.
        setup->scene = Tvr::Test::MakeCurrentScene(root);
        for (int i = 0; i < kObjects; ++i)
        {
            Tvr::Handle<Tvr::GameObject> object(Tvr::ObjectTracker::CreateObject<Tvr::GameObject>(pool));
            setup->scene->AddObject(object);
            Tvr::Handle<Tvr::AnimationComponent> tween = object->AddComponent<Tvr::AnimationComponent>();
            tween->SetTarget(Tvr::AnimationComponent::Target::LocalXPosition);
            tween->SetEasingType(3);
            tween->SetLoopType(Tvr::AnimationComponent::kLoopLoop);
            tween->GetDuration() = Tvr::ValueReference(DurationOf(i));
            tween->GetStartValue() = Tvr::ValueReference(StartOf(i));
            tween->GetEndValue() = Tvr::ValueReference(EndOf(i));
            tween->Play();
            setup->objects.push_back(object);
            setup->tweens.push_back(tween);
        }
        setup->processor = setup->scene->FindProcessor<Tvr::AnimationProcessor>();
        return setup;
    }();
    return *sSetup;
}

void AnimationProcessorTavrel(benchmark::State& state)
{
    Setup& setup = GetSetup();
    for (const Tvr::Handle<Tvr::AnimationComponent>& tween : setup.tweens)
    {
        tween->SetTime(0.0f);
    }
    for (auto _ : state)
    {
        setup.processor->Process();
        benchmark::ClobberMemory();
    }
    for (const Tvr::Handle<Tvr::AnimationComponent>& tween : setup.tweens)
    {
        tween->SetTime(0.0f);
    }
    for (int s = 0; s < kChecksumSteps; ++s)
    {
        setup.processor->Process();
    }
    double sum = 0.0;
    for (const Tvr::Handle<Tvr::GameObject>& object : setup.objects)
    {
        sum += object->GetLocalPosition().x;
    }
    state.counters["checksum"] = Checksum(sum);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
} // namespace

BENCHMARK(AnimationProcessorBaseline)->Name("AnimationProcessor/Baseline");
BENCHMARK(AnimationProcessorTavrel)->Name("AnimationProcessor/Tavrel");
