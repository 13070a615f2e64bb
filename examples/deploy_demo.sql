-- Демонстрационный скрипт изменений: справочник сотрудников, выпуск 1.
-- Выполняется на пустой схеме: создаёт всё, чем пользуется.
-- В теле пакета staff_pkg намеренная ошибка компиляции: Quillmark покажет
-- её строку и позицию, а скрипт пойдёт дальше.

-- Отделы и сотрудники
CREATE TABLE departments (
    department_id    NUMBER(4)     NOT NULL PRIMARY KEY,
    department_name  VARCHAR2(30)  NOT NULL,
    location         VARCHAR2(30)
);

CREATE TABLE employees (
    employee_id    NUMBER(6)     NOT NULL PRIMARY KEY,
    last_name      VARCHAR2(40)  NOT NULL,
    first_name     VARCHAR2(30),
    department_id  NUMBER(4),
    salary         NUMBER(8,2),
    hired          DATE          DEFAULT SYSDATE
);

CREATE INDEX employees_department_idx ON employees (department_id);

COMMENT ON TABLE employees IS 'Сотрудники';

CREATE SEQUENCE departments_seq START WITH 10 INCREMENT BY 10 NOCACHE;

CREATE SEQUENCE employees_seq START WITH 100 NOCACHE;

-- Сотрудники с названиями отделов
CREATE OR REPLACE VIEW staff_view AS
    SELECT e.employee_id, e.last_name, e.first_name, d.department_name, e.salary
      FROM employees e
      JOIN departments d ON d.department_id = e.department_id;

-- Пакет расчёта окладов: спецификация верна...
CREATE OR REPLACE PACKAGE staff_pkg AS
    FUNCTION department_total(p_department_id NUMBER) RETURN NUMBER;
    PROCEDURE raise_salary(p_employee_id NUMBER, p_percent NUMBER);
END staff_pkg;
/

-- ...а в теле опечатка в имени после END: тело пакета станет INVALID
CREATE OR REPLACE PACKAGE BODY staff_pkg AS
    FUNCTION department_total(p_department_id NUMBER) RETURN NUMBER IS
        v_total NUMBER;
    BEGIN
        SELECT NVL(SUM(salary), 0) INTO v_total
          FROM employees
         WHERE department_id = p_department_id;
        RETURN v_total;
    END department_total;

    PROCEDURE raise_salary(p_employee_id NUMBER, p_percent NUMBER) IS
    BEGIN
        UPDATE employees
           SET salary = salary * (1 + p_percent / 100)
         WHERE employee_id = p_employee_id;
    END raise_salary;
END staf_pkg;
/

-- Данные
INSERT INTO departments (department_id, department_name, location)
    VALUES (departments_seq.NEXTVAL, 'Бухгалтерия', 'Москва');
INSERT INTO departments (department_id, department_name, location)
    VALUES (departments_seq.NEXTVAL, 'Разработка', 'Казань');
INSERT INTO departments (department_id, department_name, location)
    VALUES (departments_seq.NEXTVAL, 'Склад', 'Тверь');

INSERT INTO employees (employee_id, last_name, first_name, department_id, salary)
    VALUES (employees_seq.NEXTVAL, 'Иванова', 'Анна', 10, 95000);
INSERT INTO employees (employee_id, last_name, first_name, department_id, salary)
    VALUES (employees_seq.NEXTVAL, 'Петров', 'Сергей', 20, 120000);
INSERT INTO employees (employee_id, last_name, first_name, department_id, salary)
    VALUES (employees_seq.NEXTVAL, 'Сидоров', 'Олег', 20, 110000);
INSERT INTO employees (employee_id, last_name, first_name, department_id, salary)
    VALUES (employees_seq.NEXTVAL, 'Кузнецова', 'Мария', 30, 70000);

-- Разработке индексация 5%, склад закрывается
UPDATE employees SET salary = salary * 1.05 WHERE department_id = 20;
DELETE FROM employees WHERE department_id = 30;
DELETE FROM departments WHERE department_name = 'Склад';
COMMIT;

-- Новый столбец не затрагивает представление: оно остаётся действительным
ALTER TABLE employees ADD (email VARCHAR2(60));

-- Проверка
SELECT department_name, COUNT(*) AS staff, SUM(salary) AS total
  FROM staff_view
 GROUP BY department_name
 ORDER BY department_name;

SELECT object_name, object_type, status
  FROM user_objects
 ORDER BY object_type, object_name;

-- Временная таблица загрузки больше не нужна
CREATE TABLE staff_import AS SELECT * FROM employees WHERE 1 = 0;
DROP TABLE staff_import;
