#!/usr/bin/env python3
# -*- coding: cp1252 -*-
"""Generate the Velmora demo data (settings, character files, OBJ.dat, Hechizos.dat).

Output: cp1252 text with CR LF line ends. Deterministic (fixed seed).
Usage: python3 demo/tools/make_demo.py
"""
import os
import random

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
rnd = random.Random(20240517)


def write(path, lines):
    """Write lines as cp1252, every line ended by CR LF."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        for line in lines:
            f.write(line.encode('cp1252') + b'\r\n')


def section(name, pairs):
    return ['[%s]' % name] + ['%s=%s' % kv for kv in pairs] + ['']


# ---------------------------------------------------------------- spells
SPELLS = [  # name, description, magic words, mana, min skill
    ('Dardo Mágico', 'Lanza un dardo de energía arcana contra el objetivo.', 'OHL VÖR PEK', 10, 0),
    ('Curar Heridas Leves', 'Cierra pequeñas heridas y devuelve algo de salud.', 'CORP SANC', 5, 0),
    ('Curar Veneno', 'Neutraliza el veneno que recorre la sangre.', 'AN NOX', 12, 5),
    ('Flecha Mágica', 'Una saeta luminosa que nunca yerra el blanco.', 'VAS SAGÍT', 15, 10),
    ('Misil Mágico', 'Varios proyectiles arcanos golpean al enemigo.', 'IN MÍSIL OR', 20, 15),
    ('Invisibilidad', 'El lanzador se vuelve invisible a los ojos comunes.', 'AN LOR XEN', 60, 60),
    ('Descarga Eléctrica', 'Un relámpago salta de las manos del lanzador.', 'TÉR FULM VAS', 45, 40),
    ('Tormenta de Fuego', 'Una lluvia de llamas cae sobre el objetivo.', 'FLAM IGNIS ORT', 90, 80),
    ('Paralizar', 'Deja al objetivo rígido como una estatua.', 'HOAX VORP', 35, 30),
    ('Remover Parálisis', 'Libera a un compañero de la parálisis.', 'AN HOAX', 30, 25),
    ('Inmovilizar', 'Raíces mágicas atrapan los pies del objetivo.', 'RAÍZ TENAX', 28, 25),
    ('Apocalipsis', 'El poder más destructivo conocido por los magos.', 'RAH ÓMEGA ZEL', 250, 98),
    ('Resucitar', 'Devuelve la vida a un espíritu caído.', 'AN CORP VITAE', 120, 70),
    ('Provocar Hambre', 'El estómago del objetivo se vacía de golpe.', 'DES FAMES', 18, 12),
    ('Invocar Elemental de Fuego', 'Trae un espíritu de fuego desde otro plano.', 'KAL IGNIS XEN', 100, 75),
    ('Invocar Elemental de Agua', 'Trae un espíritu de agua desde otro plano.', 'KAL AQUA XEN', 100, 75),
    ('Invocar Elemental de Tierra', 'Trae un espíritu de roca desde otro plano.', 'KAL TERRA XEN', 100, 75),
    ('Curar Heridas Graves', 'Restaura gran parte de la salud perdida.', 'IN VAS CORP', 40, 45),
    ('Fuerza', 'Aumenta temporalmente la fuerza del objetivo.', 'IN VAS ROBUR', 25, 20),
    ('Agilidad', 'Aumenta temporalmente la agilidad del objetivo.', 'IN VAS CELER', 25, 20),
    ('Debilidad', 'Reduce la fuerza del objetivo.', 'DES ROBUR', 22, 20),
    ('Torpeza', 'Reduce la agilidad del objetivo.', 'DES CELER', 22, 20),
    ('Ceguera', 'Una sombra cubre los ojos del objetivo.', 'NOX OCUL', 30, 35),
    ('Estupidez', 'Nubla la mente del objetivo.', 'NOX MENS', 30, 35),
    ('Envenenar', 'Infecta al objetivo con un veneno lento.', 'IN NOX', 16, 10),
    ('Invocar Lobos', 'Una manada de lobos acude a la llamada.', 'KAL LUPUS', 70, 55),
    ('Lluvia de Escarcha', 'Agujas de hielo caen sobre el área.', 'FRIG VAS GLACIÉS', 80, 70),
    ('Bola de Fuego', 'Una esfera ardiente estalla al impactar.', 'VAS FLAM', 55, 50),
    ('Luz Divina', 'Un haz de luz sagrada castiga a los impíos.', 'SANC LUX', 50, 50),
    ('Escudo Arcano', 'Una barrera invisible absorbe los golpes.', 'IN SANCT YLEM', 40, 40),
    ('Mimetismo', 'El lanzador adopta la forma de una criatura.', 'MUT FORM', 65, 60),
    ('Detectar Invisibilidad', 'Revela a quienes se ocultan con magia.', 'WIS LOR', 35, 45),
    ('Onda Sísmica', 'La tierra tiembla bajo los pies del enemigo.', 'TERRA QUAS', 75, 65),
    ('Lanza Ácida', 'Un chorro de ácido corroe la armadura.', 'ACID VAS PEK', 48, 45),
    ('Maldición de Sangre', 'Cada herida del objetivo sangra el doble.', 'SANG MAL NOX', 58, 55),
    ('Bendición', 'Protege al objetivo de las malas artes.', 'SANC BEN', 20, 15),
    ('Quitar Maldición', 'Rompe los hechizos oscuros que pesan sobre alguien.', 'AN MAL', 45, 50),
    ('Furia del Bosque', 'Espinas y ramas azotan a los enemigos.', 'SILVA FUROR', 70, 65),
    ('Niebla Espesa', 'Una niebla blanca oculta el campo de batalla.', 'NEB VAS', 26, 30),
    ('Teletransportación', 'Lleva al lanzador a un lugar conocido.', 'VAS REL POR', 150, 90),
]


def make_hechizos():
    lines = section('INIT', [('NumeroHechizos', len(SPELLS))])
    for i, (name, desc, words, mana, skill) in enumerate(SPELLS, 1):
        lines += section('HECHIZO%d' % i, [
            ('Nombre', name), ('Desc', desc), ('PalabrasMagicas', words),
            ('Tipo', 1 + i % 4), ('ManaRequerido', mana),
            ('StaRequerido', mana // 5), ('MinSkill', skill), ('Target', 1 + i % 3)])
    write(os.path.join(DEMO, 'dat', 'Hechizos.dat'), lines)


# ---------------------------------------------------------------- objects
# Object types
COMIDA, ARMA, ARMADURA, LLAVE, RECURSO, POCION, BEBIDA, ESCUDO, CASCO, \
    HERRAMIENTA, PERGAMINO, VARIOS, BARCO, MUNICION = \
    1, 2, 3, 9, 5, 11, 13, 16, 17, 18, 24, 25, 31, 32

WEAPONS = ['Espada Larga', 'Espada Corta', 'Daga', 'Hacha de Guerra', 'Hacha Doble',
           'Maza', 'Martillo de Guerra', 'Lanza', 'Alabarda', 'Cimitarra', 'Sable',
           'Katana', 'Estoque', 'Bastón de Fresno', 'Báculo Engarzado', 'Vara de Sauce',
           'Arco Simple', 'Arco Compuesto', 'Ballesta', 'Mangual']
WEAPON_MODS = ['', ' +1', ' +2', ' de Plata', ' Élfica', ' Enana', ' Oxidada', ' Rúnica']
# Masculine base names take the masculine form of an adjective.
MASC = {'Martillo de Guerra', 'Sable', 'Estoque', 'Bastón de Fresno', 'Báculo Engarzado',
        'Arco Simple', 'Arco Compuesto', 'Mangual', 'Peto de Hierro', 'Ropaje de Sacerdote',
        'Chaleco de Piel', 'Vestido de Seda'}


def agree(base, mod):
    if base in MASC and mod.endswith('a') and not mod.startswith(' de '):
        return base + mod[:-1] + 'o'
    return base + mod
ARMOURS = ['Armadura de Placas', 'Armadura de Cuero', 'Cota de Mallas', 'Túnica de Mago',
           'Túnica de Druida', 'Ropa de Campesino', 'Armadura Escamada', 'Armadura de Dragón',
           'Capa de Viaje', 'Vestido de Seda', 'Armadura de Bronce', 'Peto de Hierro',
           'Túnica Negra', 'Ropaje de Sacerdote', 'Armadura de Cazador', 'Chaleco de Piel']
ARMOUR_MODS = ['', ' (Enanos)', ' (Elfos)', ' Reforzada', ' Bendecida']
SHIELDS = ['Escudo de Tortuga', 'Escudo de Hierro', 'Escudo Imperial', 'Escudo de Madera',
           'Escudo Élfico', 'Rodela', 'Escudo de Plata', 'Escudo del Alba', 'Pavés',
           'Escudo de Roble', 'Escudo Dorado', 'Escudo de Púas']
HELMETS = ['Casco de Hierro', 'Casco de Plata', 'Capucha de Lana', 'Sombrero de Mago',
           'Yelmo Dorado', 'Casco con Cuernos', 'Yelmo de Caballero', 'Diadema Élfica',
           'Capucha de Asesino', 'Corona de Laurel']
POTIONS = ['Poción Roja', 'Poción Azul', 'Poción Amarilla', 'Poción Verde',
           'Poción Violeta', 'Antídoto', 'Elixir de Vigor', 'Poción Negra']
FOOD = ['Manzana', 'Manzana Verde', 'Pan de Trigo', 'Pescado Asado', 'Queso de Cabra',
        'Carne Seca', 'Uvas', 'Sandía', 'Hongos del Bosque', 'Pastel de Miel', 'Jamón',
        'Zanahoria', 'Tarta de Frambuesa', 'Salmón Ahumado', 'Piñones', 'Guiso de Ñame',
        'Chuleta de Jabalí', 'Pera', 'Calabaza', 'Castañas Asadas']
DRINKS = ['Agua', 'Leche', 'Vino Tinto', 'Cerveza Enana', 'Hidromiel', 'Jugo de Naranja',
          'Sidra', 'Té de Menta']
TOOLS = ['Caña de pescar', 'Red de pesca', 'Hacha de leñador', 'Piquete de minero',
         'Serrucho', 'Martillo de herrero', 'Tijeras de sastre', 'Aguja de costura',
         'Pala', 'Cincel', 'Laúd', 'Flauta de Pan', 'Cuerno de Caza', 'Antorcha',
         'Yesca y Pedernal', 'Cuerda de Cáñamo']
RESOURCES = ['Leña', 'Leña de Tejo', 'Leña Élfica', 'Mineral de Hierro', 'Mineral de Plata',
             'Mineral de Oro', 'Lingote de Hierro', 'Lingote de Plata', 'Lingote de Oro',
             'Carbón', 'Piel de Lobo', 'Piel de Oso Pardo', 'Piel de Tigre', 'Tela de Lino',
             'Tela de Seda', 'Lana', 'Cuero Curtido', 'Rubí', 'Esmeralda', 'Zafiro',
             'Diamante', 'Ámbar', 'Perla Negra', 'Pluma de Águila', 'Cola de Zorro',
             'Colmillo de Jabalí', 'Escama de Dragón', 'Raíz de Mandrágora',
             'Flor de Lúpulo', 'Cuerno de Ciervo']
KEYS = ['Llave de Bronce', 'Llave de Hierro', 'Llave Dorada', 'Llave de la Cripta',
        'Llave del Faro', 'Llave Oxidada']
MISC = ['Libro de Runas', 'Mapa del Tesoro', 'Vela de Cera', 'Campana de Bronce',
        'Anillo de Plata', 'Anillo de Ónice', 'Amuleto de Jade', 'Colgante de Ámbar',
        'Brújula', 'Catalejo', 'Dados de Hueso', 'Espejo de Mano', 'Reliquia Sagrada',
        'Cráneo de Goblin', 'Estatuilla de Marfil', 'Baúl Pequeño', 'Saco de Harina',
        'Botella Vacía', 'Pergamino en Blanco', 'Tintero']
SHIPS = ['Barca', 'Galera', 'Galeón']
AMMO = ['Flecha', 'Flecha +1', 'Flecha Élfica', 'Flecha de Fuego', 'Virote de Ballesta']

NUM_OBJS = 300


def build_objects():
    """Return a list of dicts (index 0 = OBJ1)."""
    objs = []

    def add(name, typ, **keys):
        objs.append(dict(Name=name, GrhIndex=500 + len(objs) * 3, ObjType=typ, **keys))

    for i, n in enumerate(FOOD):
        add(n, COMIDA, MinHam=5 + i % 30, Valor=2 + i * 3)
    for i, n in enumerate(DRINKS):
        add(n, BEBIDA, MinSed=10 + i * 3, Valor=3 + i * 2)
    for i, n in enumerate(POTIONS):
        add(n, POCION, TipoPocion=1 + i % 5, MinModificador=5 + i, MaxModificador=15 + 2 * i,
            DuracionEfecto=600 + i * 60, Valor=15 + i * 10)
    for i, n in enumerate(TOOLS):
        add(n, HERRAMIENTA, Valor=40 + i * 15)
    for i, n in enumerate(RESOURCES):
        add(n, RECURSO, Valor=1 + i * 7)
    for i, n in enumerate(KEYS):
        add(n, LLAVE, Clave=1000 + i, Valor=0)
    for i, n in enumerate(SHIPS):
        add(n, BARCO, Speed=1 + i, MinHIT=1 + i * 3, MaxHIT=3 + i * 5, Valor=5000 * (i + 1) ** 2)
    for i, n in enumerate(AMMO):
        add(n, MUNICION, MinHIT=1 + i, MaxHIT=3 + i * 2, Valor=1 + i)
    for i, (name, _, _, mana, _) in enumerate(SPELLS):
        add('Pergamino de ' + name, PERGAMINO, HechizoIndex=i + 1, Valor=50 + mana * 10)
    for i, n in enumerate(MISC):
        add(n, VARIOS, Valor=10 + i * 12)
    # Equipment: fill the remaining slots with material/quality variants.
    equip = []
    for m, mod in enumerate(WEAPON_MODS):
        for w, base in enumerate(WEAPONS):
            equip.append(('W', agree(base, mod), w, m))
    for m, mod in enumerate(ARMOUR_MODS):
        for a, base in enumerate(ARMOURS):
            equip.append(('A', agree(base, mod), a, m))
    for s, base in enumerate(SHIELDS):
        equip.append(('S', base, s, 0))
    for h, base in enumerate(HELMETS):
        equip.append(('H', base, h, 0))
    rnd.shuffle(equip)
    kinds = {k: [e for e in equip if e[0] == k] for k in 'WASH'}
    # Keep all shields and helmets, then as many weapons/armours as fit.
    room = NUM_OBJS - len(objs) - len(kinds['S']) - len(kinds['H'])
    nw = room * 3 // 5
    chosen = kinds['W'][:nw] + kinds['A'][:room - nw] + kinds['S'] + kinds['H']
    chosen.sort(key=lambda e: 'WASH'.index(e[0]))
    for kind, name, base, mod in chosen:
        if kind == 'W':
            lo = 1 + base % 7 + mod
            add(name, ARMA, WeaponAnim=1 + base, MinHIT=lo, MaxHIT=lo + 3 + base % 9 + mod,
                Valor=60 + base * 40 + mod * 150)
        elif kind == 'A':
            lo = 1 + base % 6 + mod * 2
            add(name, ARMADURA, NumRopaje=20 + base, MinDEF=lo, MaxDEF=lo + 4 + base % 5,
                Valor=90 + base * 55 + mod * 200)
        elif kind == 'S':
            add(name, ESCUDO, ShieldAnim=1 + base, MinDEF=1 + base % 4, MaxDEF=3 + base % 6,
                Valor=80 + base * 45)
        else:
            add(name, CASCO, CascoAnim=1 + base, MinDEF=1 + base % 3, MaxDEF=2 + base % 5,
                Valor=70 + base * 40)
    assert len(objs) == NUM_OBJS, len(objs)
    return objs


def make_obj_dat(objs):
    lines = section('INIT', [('NumOBJs', len(objs))])
    for i, o in enumerate(objs, 1):
        lines += section('OBJ%d' % i, list(o.items()))
    write(os.path.join(DEMO, 'dat', 'OBJ.dat'), lines)


# ---------------------------------------------------------------- settings
ATTRS = ['Fuerza del personaje', 'Agilidad', 'Inteligencia', 'Carisma', 'Constitución']
SKILLS = ['Magia', 'Robar', 'Táctica de combate', 'Combate con armas', 'Meditar',
          'Apuñalar', 'Ocultarse', 'Supervivencia', 'Talar árboles', 'Comercio',
          'Defensa con escudos', 'Pesca', 'Minería', 'Carpintería', 'Herrería',
          'Liderazgo', 'Domar animales', 'Armas de proyectiles', 'Wrestling',
          'Navegación', 'Sastrería', 'Resistencia mágica']

SECTIONS = ['FLAGS', 'ATRIBUTOS', 'SKILLS', 'CONTACTO', 'INIT', 'STATS', 'MUERTES',
            'INVENTORY', 'REP', 'HECHIZOS']
KEYS_OF = {
    'FLAGS': ['Muerto', 'Escondido', 'Hambre', 'Sed', 'Desnudo', 'Envenenado',
              'Navegando', 'Paralizado', 'Ban'],
    'ATRIBUTOS': ['AT%d' % i for i in range(1, 6)],
    'SKILLS': ['SK%d' % i for i in range(1, 23)],
    'CONTACTO': ['Email'],
    'INIT': ['Genero', 'Raza', 'Hogar', 'Clase', 'Desc', 'Heading', 'Head', 'Body',
             'Arma', 'Escudo', 'Casco', 'Uptime', 'LastIP', 'Position'],
    'STATS': ['GLD', 'BANCO', 'MaxHP', 'MinHP', 'MaxSTA', 'MinSTA', 'MaxMAN', 'MinMAN',
              'MaxHIT', 'MinHIT', 'MaxHAM', 'MinHAM', 'MaxAGU', 'MinAGU',
              'SkillPtsLibres', 'EXP', 'ELV', 'ELU'],
    'MUERTES': ['UserMuertes', 'CrimMuertes', 'NpcsMuertes'],
    'INVENTORY': ['CantidadItems'] + ['Obj%d' % i for i in range(1, 21)] +
                 ['WeaponEqpObjIndex', 'WeaponEqpSlot', 'ArmourEqpObjIndex', 'ArmourEqpSlot',
                  'EscudoEqpObjIndex', 'EscudoEqpSlot', 'CascoEqpObjIndex', 'CascoEqpSlot',
                  'MunicionEqpObjIndex', 'MunicionSlot', 'BarcoObjIndex', 'BarcoSlot'],
    'REP': ['Asesino', 'Bandido', 'Burguesia', 'Ladrones', 'Nobles', 'Plebe', 'Promedio'],
    'HECHIZOS': ['H%d' % i for i in range(1, 36)],
}


def make_settings():
    lines = ['[VELMORA_INIT]', 'CHRPath=\\charfile\\', 'CHRExt=chr',
             'DATPath=\\dat\\', 'DATExt=dat', '']
    lines += section('VELMORA_AT', [('AT%d' % i, d) for i, d in enumerate(ATTRS, 1)])
    lines += section('VELMORA_SK', [('SK%d' % i, d) for i, d in enumerate(SKILLS, 1)])
    # List blocks: one name per line, no blank lines inside.
    lines += ['[CHRProto1]'] + SECTIONS + ['[END]']
    lines += ['[CHRProto2]']
    for s in SECTIONS:
        lines += ['[%s]' % s, '[TODO]'] + KEYS_OF[s] + ['[END]']
    write(os.path.join(DEMO, 'velmora.ini'), lines)


# ---------------------------------------------------------------- characters
# name, gender, race, class, level, home, description
CHARS = [
    ('Aldara', 'Mujer', 'Elfo', 'Maga', 38, 'Nix', 'Señora de los vientos, guardiana del acantilado de Nix.'),
    ('Brakus', 'Hombre', 'Enano', 'Guerrero', 27, 'Banderbill', 'Herrero de día, pendenciero de noche.'),
    ('Ceren', 'Mujer', 'Humano', 'Clérigo', 14, 'Ullathorpe', 'Sirve al templo y cuida a los niños huérfanos.'),
    ('Dravok', 'Hombre', 'Elfo Oscuro', 'Asesino', 33, 'Lindos', 'Nadie recuerda su nombre; sólo su daga envenenada.'),
    ('Eluned', 'Mujer', 'Elfo', 'Druida', 22, 'Muñeca', 'Habla con los árboles y los pájaros le responden.'),
    ('Fenrik', 'Hombre', 'Humano', 'Paladín', 41, 'Ullathorpe', 'Caballero de la orden del alba, jamás retrocede.'),
    ('Galadra', 'Mujer', 'Gnomo', 'Bardo', 9, 'Muñeca', 'Canta baladas sobre dragones que nunca vio.'),
    ('Hurvin', 'Hombre', 'Enano', 'Minero', 17, 'Banderbill', 'Cavó túneles bajo la montaña durante treinta años.'),
    ('Isolde', 'Mujer', 'Humano', 'Cazador', 25, 'Lindos', 'Arquera certera; dicen que acierta a una moneda lanzada al aire desde la colina más lejana.'),
    ('Jarek', 'Hombre', 'Humano', 'Guerrero', 5, 'Ullathorpe', 'Recién llegado del campo, sueña con ser caballero.'),
    ('Kaelin', 'Hombre', 'Elfo', 'Mago', 45, 'Nix', 'Archimago retirado que aún enseña en la torre.'),
    ('Lyssa', 'Mujer', 'Elfo Oscuro', 'Bardo', 19, 'Lindos', 'Su laúd está hecho con madera de un barco hundido.'),
    ('Morgrim', 'Hombre', 'Enano', 'Paladín', 30, 'Banderbill', 'Murió defendiendo el puente; su espíritu vaga.'),
    ('Nerith', 'Mujer', 'Gnomo', 'Maga', 12, 'Nix', 'Inventora de artilugios mecánicos que casi nunca funcionan.'),
    ('Orvald', 'Hombre', 'Humano', 'Carpintero', 8, 'Muñeca', 'Construye carretas, mesas y algún que otro ataúd.'),
    ('Pelias', 'Hombre', 'Humano', 'Pescador', 15, 'Nix', 'Vive en su barca y sólo pisa tierra para vender.'),
    ('Quenra', 'Mujer', 'Elfo', 'Clérigo', 28, 'Ullathorpe', 'Cayó en la cripta; aún espera que alguien la resucite.'),
    ('Rodrik', 'Hombre', 'Humano', 'Ladrón', 21, 'Lindos', 'Sonrisa amable, dedos rápidos, bolsillos llenos.'),
    ('Sylwen', 'Mujer', 'Elfo', 'Cazador', 36, 'Muñeca', 'Rastreadora del bosque; sigue huellas de hace días.'),
    ('Thorgar', 'Hombre', 'Enano', 'Guerrero', 43, 'Banderbill', 'Veterano de cien batallas y de mil tabernas; el año pasado ganó el torneo.'),
    ('Ulrik', 'Hombre', 'Humano', 'Herrero', 11, 'Ullathorpe', 'Forja espadas que no sabe usar; su hermano pequeño sí.'),
    ('Valeska', 'Mujer', 'Elfo Oscuro', 'Maga', 31, 'Lindos', 'Estudia la nigromancia en secreto, o eso murmuran los aldeanos de la región.'),
    ('Wendel', 'Hombre', 'Gnomo', 'Druida', 3, 'Muñeca', 'Cultiva hongos extraños en su jardín.'),
    ('Xandor', 'Hombre', 'Humano', 'Asesino', 39, 'Nix', 'Desterrado por traición; su cabeza tiene precio.'),
    ('Yrsa', 'Mujer', 'Enano', 'Paladín', 24, 'Banderbill', 'Lleva el escudo de su abuela, abollado y orgulloso.'),
    ('Zoltan', 'Hombre', 'Elfo', 'Bardo', 1, 'Ullathorpe', 'Acaba de despertar en la plaza sin recordar ni su año de nacimiento.'),
    ('DarkMagus', 'Hombre', 'Elfo Oscuro', 'Mago', 44, 'Nix', 'Maestro del fuego oscuro; su mirada quema más que una hoguera.'),
    ('LunaRoja', 'Mujer', 'Humano', 'Asesino', 18, 'Lindos', 'Caza bajo la luna llena, sin compasión ni prisa.'),
    ('elBardoLoco', 'Hombre', 'Gnomo', 'Bardo', 7, 'Muñeca', '¡Escuchad mi canción! (nadie quiere escucharla).'),
    ('xXTormentaXx', 'Hombre', 'Humano', 'Guerrero', 20, 'Ullathorpe', 'Baneado por usar trampas. «Yo no fui», dice.'),
]
# Class name written in the file (female forms kept simple for most classes).
CLASS_ROLE = {'Mago': 'caster', 'Maga': 'caster', 'Clérigo': 'hybrid', 'Druida': 'caster',
              'Bardo': 'hybrid', 'Paladín': 'hybrid', 'Asesino': 'rogue', 'Ladrón': 'rogue',
              'Guerrero': 'fighter', 'Cazador': 'fighter', 'Minero': 'worker',
              'Carpintero': 'worker', 'Pescador': 'worker', 'Herrero': 'worker'}
CLASS_FILE = {'Maga': 'Mago'}
QUIRKS = {  # per-character flags / quirks
    'Morgrim': {'Muerto': 1}, 'Quenra': {'Muerto': 1},
    'Xandor': {'Ban': 1}, 'xXTormentaXx': {'Ban': 1},
    'Pelias': {'Navegando': 1}, 'Jarek': {'Envenenado': 1},
    'Dravok': {'Escondido': 1}, 'Wendel': {'Hambre': 1, 'Sed': 1},
    'Zoltan': {'Desnudo': 1}, 'LunaRoja': {'Paralizado': 1},
}
IPS = ['127.0.0.1', '127.0.0.1', '127.0.0.1', '192.0.2.14', '198.51.100.7', '203.0.113.200']
# Skills favoured by each role (1-based SK numbers)
ROLE_SKILLS = {'caster': [1, 5, 22, 10], 'hybrid': [1, 3, 4, 11, 16, 22],
               'rogue': [2, 6, 7, 3, 4], 'fighter': [3, 4, 11, 18, 8],
               'worker': [9, 12, 13, 14, 15, 21, 10, 20]}


def objs_of(objs, typ):
    return [i for i, o in enumerate(objs, 1) if o['ObjType'] == typ]


def char_file(c, objs):
    name, gender, race, cls, lvl, home, desc = c
    role = CLASS_ROLE[cls]
    sp = QUIRKS.get(name, {})
    dead = sp.get('Muerto', 0)
    flags = [(k, sp.get(k, 0)) for k in KEYS_OF['FLAGS']]

    base = {'Enano': [20, 14, 8, 10, 19], 'Gnomo': [10, 18, 19, 12, 12],
            'Elfo': [13, 19, 17, 16, 12], 'Elfo Oscuro': [15, 18, 16, 9, 13],
            'Humano': [17, 17, 15, 14, 17]}[race]
    attrs = [('AT%d' % i, max(6, min(21, b + rnd.randint(-3, 2)))) for i, b in enumerate(base, 1)]

    fav = ROLE_SKILLS[role]
    cap = min(100, 10 + lvl * 3)
    skills = []
    for i in range(1, 23):
        v = rnd.randint(cap * 2 // 3, cap) if i in fav else rnd.randint(0, cap // 3)
        skills.append(('SK%d' % i, v if lvl > 1 else 0))

    dom = ['example.com', 'example.org', 'example.net'][len(name) % 3]
    email = '' if name == 'Zoltan' else '%s@%s' % (name.lower(), dom)

    # Inventory: pick items, equipment first, then fill up.
    items = []  # (obj, amount, equipped, kind)
    def pick(typ):
        return rnd.choice(objs_of(objs, typ))
    if role != 'worker' and name != 'Zoltan':
        items.append((pick(2), 1, 1, 'W'))
    if name != 'Zoltan':
        items.append((pick(3), 1, 1, 'A'))
    if role in ('fighter', 'hybrid') and cls != 'Bardo' and cls != 'Cazador':
        items.append((pick(16), 1, 1, 'S'))
    if lvl > 10:
        items.append((pick(17), 1, 1, 'H'))
    if cls == 'Cazador':
        items.append((pick(32), rnd.randint(100, 1500), 1, 'M'))
    if cls == 'Pescador' or lvl > 30 and rnd.random() < 0.5:
        items.append((pick(31), 1, 0, 'B'))
    n_total = max(len(items), min(20, 3 + lvl // 3 + rnd.randint(0, 5)))
    while len(items) < n_total:
        typ = rnd.choice([1, 1, 13, 11, 11, 11, 5, 5, 18, 24, 25, 9, 2, 3])
        amount = {1: rnd.randint(1, 60), 13: rnd.randint(1, 40), 11: rnd.randint(5, 800),
                  5: rnd.randint(1, 3000)}.get(typ, 1)
        obj = pick(typ)
        if obj not in [it[0] for it in items]:
            items.append((obj, amount, 0, ''))
    rnd.shuffle(items)
    slots = [None] * 20
    free = list(range(20))
    if len(items) < 15 and rnd.random() < 0.4:  # leave a gap now and then
        free.pop(rnd.randrange(len(items)))
    for it, s in zip(items, free):
        slots[s] = it
    inv = [('CantidadItems', len(items))]
    inv += [('Obj%d' % (i + 1), '%d-%d-%d' % it[:3] if it else '0-0-0') for i, it in enumerate(slots)]
    eq = {}
    for i, it in enumerate(slots):
        if it and it[3]:
            eq[it[3]] = (it[0], i + 1)
    for kind, key_obj, key_slot in [('W', 'WeaponEqpObjIndex', 'WeaponEqpSlot'),
                                    ('A', 'ArmourEqpObjIndex', 'ArmourEqpSlot'),
                                    ('S', 'EscudoEqpObjIndex', 'EscudoEqpSlot'),
                                    ('H', 'CascoEqpObjIndex', 'CascoEqpSlot'),
                                    ('M', 'MunicionEqpObjIndex', 'MunicionSlot'),
                                    ('B', 'BarcoObjIndex', 'BarcoSlot')]:
        o, s = eq.get(kind, (0, 0))
        inv += [(key_obj, o), (key_slot, s)]

    def anim(kind, key):
        return objs[eq[kind][0] - 1][key] if kind in eq else 0
    init = [('Genero', gender), ('Raza', race), ('Hogar', home),
            ('Clase', CLASS_FILE.get(cls, cls)), ('Desc', desc), ('Heading', 3),
            ('Head', (rnd.randint(1, 30) if gender == 'Hombre' else rnd.randint(70, 90)) if not dead else 500),
            ('Body', 8 if dead else anim('A', 'NumRopaje') or (21 if gender == 'Hombre' else 39)),
            ('Arma', anim('W', 'WeaponAnim') or 2), ('Escudo', anim('S', 'ShieldAnim') or 2),
            ('Casco', anim('H', 'CascoAnim') or 2),
            ('Uptime', lvl * rnd.randint(3000, 9000) + rnd.randint(0, 999)),
            ('LastIP', rnd.choice(IPS)),
            ('Position', '%d-%d-%d' % (rnd.randint(1, 60), rnd.randint(10, 90), rnd.randint(10, 90)))]

    hp = {'caster': 6, 'hybrid': 9, 'rogue': 8, 'fighter': 11, 'worker': 7}[role]
    max_hp = 15 + lvl * (hp + rnd.randint(0, 3))
    max_sta = 40 + lvl * rnd.randint(10, 16)
    max_man = {'caster': 40 + lvl * 28, 'hybrid': lvl * 14, 'rogue': lvl * 8}.get(role, 0)
    max_hit = 2 + lvl + (lvl // 2 if role == 'fighter' else 0)
    elu = int(300 * 1.21 ** (lvl - 1))
    # Gold: some broke, some average, a few rich.
    gld = rnd.choice([rnd.randint(0, 999), lvl * lvl * rnd.randint(5, 60),
                      lvl ** 3 * rnd.randint(1, 40)])
    hunger = 0 if sp.get('Hambre') else rnd.randint(20, 100)
    thirst = 0 if sp.get('Sed') else rnd.randint(20, 100)
    stats = [('GLD', gld), ('BANCO', gld * rnd.randint(0, 12) + rnd.randint(0, 99) * (lvl > 3)),
             ('MaxHP', max_hp), ('MinHP', 0 if dead else rnd.randint(max_hp // 3, max_hp)),
             ('MaxSTA', max_sta), ('MinSTA', rnd.randint(0, max_sta)),
             ('MaxMAN', max_man), ('MinMAN', rnd.randint(0, max_man)),
             ('MaxHIT', max_hit), ('MinHIT', max(1, max_hit - 1 - lvl // 4)),
             ('MaxHAM', 100), ('MinHAM', hunger), ('MaxAGU', 100), ('MinAGU', thirst),
             ('SkillPtsLibres', rnd.randint(0, 25) if lvl > 1 else 10),
             ('EXP', rnd.randint(0, elu - 1)), ('ELV', lvl), ('ELU', elu)]

    criminal = role == 'rogue' or name in ('xXTormentaXx', 'Valeska')
    kills = [('UserMuertes', rnd.randint(0, lvl * 4) if criminal or role == 'fighter' else rnd.randint(0, lvl // 4)),
             ('CrimMuertes', rnd.randint(0, lvl * 2)),
             ('NpcsMuertes', lvl * rnd.randint(5, 80))]

    def rep(x):  # a few values with one decimal
        return ('%.1f' % x) if rnd.random() < 0.3 else str(int(x))
    bad = [rnd.uniform(0, 40000) if criminal else rnd.choice([0, 0, rnd.uniform(0, 300)]) for _ in range(3)]
    good = [rnd.uniform(0, 1200) * lvl / 10 for _ in range(3)]
    bad_s, good_s = [rep(v) for v in bad], [rep(v) for v in good]
    prom = (sum(map(float, good_s)) - sum(map(float, bad_s))) / 6
    reps = [('Asesino', bad_s[0]), ('Bandido', bad_s[1]), ('Burguesia', good_s[0]),
            ('Ladrones', bad_s[2]), ('Nobles', good_s[1]), ('Plebe', good_s[2]),
            ('Promedio', ('%.2f' % prom).rstrip('0').rstrip('.'))]

    n_spells = {'caster': lvl * 2 // 3 + 3, 'hybrid': lvl // 3 + 1, 'rogue': lvl // 8,
                'fighter': lvl // 20}.get(role, 0)
    spells = rnd.sample(range(1, len(SPELLS) + 1), min(n_spells, 35))
    spells += [0] * (35 - len(spells))
    hech = [('H%d' % i, s) for i, s in enumerate(spells, 1)]

    lines = []
    for sec, pairs in zip(SECTIONS, [flags, attrs, skills, [('Email', email)], init, stats,
                                     kills, inv, reps, hech]):
        assert [k for k, _ in pairs] == KEYS_OF[sec], sec
        lines += section(sec, pairs)
    write(os.path.join(DEMO, 'charfile', name + '.chr'), lines[:-1])  # no trailing blank


def main():
    objs = build_objects()
    make_settings()
    make_obj_dat(objs)
    make_hechizos()
    for c in CHARS:
        char_file(c, objs)
    # Keep CR LF bytes untouched in git.
    write(os.path.join(DEMO, '.gitattributes'), ['* -text'])
    print('demo data written to', DEMO)


if __name__ == '__main__':
    main()
