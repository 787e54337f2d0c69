#pragma once
// Scene files: JSON lists of objects with components and field values.
//
// {"objects": [{"id": "cam", "name": "Main Camera", "tag": "MainCamera", "active": true,
//               "position": [0, 0, -10], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//               "components": [{"type": "Camera", "halfHeight": 5}], "children": [...]}]}
//
// Every value is checked; a bad file yields one error naming the file, the object id
// and the field, and nothing of it is applied.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;
class Assets;
class Object;

struct SceneFileResult {
  std::vector<std::unique_ptr<Object>> roots;  // detached: not live until adopted
  std::string error;                           // empty on success
};

SceneFileResult loadSceneFile(World& world, const Assets& assets, const std::string& path);
SceneFileResult parseSceneText(World& world, const Assets& assets, const std::string& label, const std::string& text);

}  // namespace engine
