// The main and zoom views: window creation, OpenGL set-up and the display
// passes that place the teapot word (and in the main view the HUD).
// SPDX-License-Identifier: MIT
#include "app/views.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include "draw/hud.h"
#include "draw/word.h"
#include "input/controls.h"
#include "scene/scene.h"

static const unsigned int displayMode = GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH;

// Light 0 shines from the viewer's side and slightly above; w = 0 makes it
// directional.
static const GLfloat lightDiffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
static const GLfloat lightPosition[4] = {0.0f, 3.0f, 100.0f, 0.0f};
static const GLfloat clearColour[4] = {0.3f, 0.3f, 0.5f, 0.0f};

// Depth range of the orthographic volume and the camera, in view units.
static const GLdouble nearPlane = -200.0, farPlane = 500.0;
static const GLdouble eye[3] = {0.0, 0.0, 100.0};
static const GLdouble centre[3] = {0.0, 0.25, 0.0};
static const GLdouble up[3] = {0.0, 1.0, 0.0};

static int openWindow(const char *title, int width, int height, int x, int y)
{
    glutInitDisplayMode(displayMode);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(x, y);
    return glutCreateWindow(title);
}

int createMainWindow()
{
    const int window = openWindow(mainTitle, mainWidth, mainHeight, mainX, mainY);
    glutDisplayFunc(displayMain);
    glutReshapeFunc(reshape);
    glutMouseFunc(mouse);
    glutKeyboardFunc(keyboard);
    initGL();
    return window;
}

int createZoomWindow()
{
    const int window = openWindow(zoomTitle, zoomWidth, zoomHeight, zoomX, zoomY);
    glutDisplayFunc(displayZoom);
    glutMouseFunc(mouse);
    glutKeyboardFunc(keyboard);
    glutReshapeFunc(reshape);
    initGL();
    return window;
}

void initGL()
{
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Set while the modelview is the identity, so the light stays fixed
    // relative to the eye for the life of the window.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
}

// The projection is fixed, so the picture stretches with the window's shape.
void reshape(int width, int height)
{
    glViewport(0, 0, width, height);
}

void setProjectionAndCamera()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-viewSize / 2, viewSize / 2, -viewSize / 2, viewSize / 2, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1], up[2]);
}

void drawMainView()
{
    setProjectionAndCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The word is placed without the camera, and the whole of it turns about
    // the spin axis through its position as well as its own axis.
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(scene.Xpos, scene.Ypos, 0.0f);
    glRotatef(scene.teaAngle, scene.teax, scene.teay, scene.teaz);
    glPushMatrix();
    advanceWord();
    glRotatef(scene.wordAngle, scene.rotOOVAx, scene.rotOOVAy, scene.rotOOVAz);
    drawWord(scene.teaAngle);
    advanceSpin();
    glPopMatrix();
    glPopMatrix();

    drawHud();
}

// Magnified about the scene origin: the scale comes before the translation,
// so the word's offset is magnified with it.
void drawZoomView()
{
    setProjectionAndCamera();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glPushMatrix();
    glScalef(scene.zoom, scene.zoom, scene.zoom);
    glTranslatef(scene.Xpos, scene.Ypos, 0.0f);
    glPushMatrix();
    glRotatef(scene.wordAngle, scene.rotOOVAx, scene.rotOOVAy, scene.rotOOVAz);
    drawWord(scene.teaAngle);
    glPopMatrix();
    glPopMatrix();
}

// There is no timer: every frame asks for the next one of its own window.
static void presentFrame()
{
    glutPostRedisplay();
    glutSwapBuffers();
}

void displayMain()
{
    drawMainView();
    presentFrame();
}

void displayZoom()
{
    drawZoomView();
    presentFrame();
}
