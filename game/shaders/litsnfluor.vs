#version 420
// Glowing surfaces: the same inputs and outputs as the plain lit surfaces.

in vec3 vertex;
in vec3 normal;
in vec3 tangent;
in vec2 uv;

uniform mat4 mvpMatrix;
uniform mat4 mMatrix;
uniform mat4 mvMatrix;

out vec3 worldPosition;
out vec3 eyePosition;
out vec3 eyeNormal;
out vec3 eyeTangent;
out vec2 texCoord;

void main() {
    vec4 position = vec4(vertex, 1.0);
    gl_Position = mvpMatrix * position;
    worldPosition = (mMatrix * position).xyz;
    eyePosition = (mvMatrix * position).xyz;
    eyeNormal = mat3(mvMatrix) * normal;
    eyeTangent = mat3(mvMatrix) * tangent;
    texCoord = uv;
}
