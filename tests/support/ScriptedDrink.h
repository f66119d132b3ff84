#pragma once
// The scripted drink that the game run test and the game benchmark both play: the app-open ad
// closed, a drink picked, its valve held, three toppings, Finish, drunk upside down, shaken,
// refilled and drunk again, up to the cup set upright at 42.5 s. Each adds what follows.
#include <fmt/format.h>

#include <string>

namespace test_support {

/// The input script up to 42.5 s; `closeAd` is the point ("x,y") of the app-open ad's close
/// control at the run's screen size.
inline std::string ScriptedDrink(const std::string& closeAd) {
    return fmt::format(R"(# one drink, drunk twice
5.4   tap   {}   # closes the app-open ad that follows the loading
5.6   tap   "Play"
6.2   tap   "Drink 0"
7.0   hold  "Valve 0" 11
18.5  tap   "Topping 1"
18.8  tap   "Topping 1"
19.1  tap   "Topping 3"
21    tap   "Finish"
26.5  tilt  180 0.5
31    tilt  0
36    shake 0.5
38    tilt  180 0.5
42.5  tilt  0
)",
                       closeAd);
}

} // namespace test_support
