#include "console/main_menu.h"

#include "pc/cp866.h"

namespace console {

using pc::operator""_cp866;

// "Cтоп !" begins with a Latin capital C, as the operators have always seen it.
const MenuItem main_menu[13] = {
    {"Начало координат"_cp866, "A"},
    {"Cтоп !"_cp866, "0"},
    {"Главные направляющие - Вперед"_cp866, "1"},
    {"Главные направляющие - Назад"_cp866, "2"},
    {"Каретка - Вправо"_cp866, "3"},
    {"Каретка - Влево"_cp866, "4"},
    {"Каретка - Вверх"_cp866, "6"},
    {"Каретка - Вниз"_cp866, "7"},
    {"Каретка - свободно"_cp866, "9"},
    {"Go to 0", "B"},
    {"test", "8"},
    {"Выход"_cp866, "5"},
    {"", nullptr},
};

}  // namespace console
