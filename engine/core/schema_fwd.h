#pragma once
// What a header needs to declare a type's reflection (`static void reflect(eng::ComponentReflector&)`,
// `void afterLoad(eng::LoadContext&)`, enum names) without the JSON library. The .cpp that defines
// reflect() includes engine/core/schema.h (for components: engine/content/reflection.h).

namespace eng {

class Component;
struct LoadContext;
struct CloneContext;
template <class Base> class Reflector;
using ComponentReflector = Reflector<Component>;
template <class M, class Enable = void> struct FieldCodec;
template <class E> struct EnumNames;

} // namespace eng
